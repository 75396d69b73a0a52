// What this process may change on the machine, asked of the system itself
// before a setup program changes anything.
#pragma once

#include <string_view>

namespace platform::rights {

// Whether the existing key under HKEY_LOCAL_MACHINE may be opened for
// writing. Windows: the key's security; Linux: the emulated system folder and
// its hive may be written. A key that does not exist gives true: its absence
// is reported by whoever needs it.
bool CanWriteKey(std::string_view key);

// Whether the service control manager lets this process create and delete
// services. Linux: the emulated system folder may be written.
bool CanManageServices();

}  // namespace platform::rights
