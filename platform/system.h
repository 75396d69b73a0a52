// Where the emulated machine keeps its state. Linux: the folder named by the
// environment variable QX_SYSTEM_ROOT (default "/var/lib/qx-system"), which
// holds the registry hive "registry.reg" and the service manager's state.
// Windows: the machine itself; nothing to configure.
#pragma once

#include <string>

namespace platform {

// Linux: the system folder; Windows: an empty string.
std::string SystemRoot();

}  // namespace platform
