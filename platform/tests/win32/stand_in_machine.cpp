#include "platform/tests/stand_in_machine.h"

#include <windows.h>

namespace platform::testonly {

// Wine's kernel32 exports its own path converter; Windows' does not.
bool OnStandInMachine() {
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32");
  return kernel32 != nullptr && GetProcAddress(kernel32, "wine_get_unix_file_name") != nullptr;
}

}  // namespace platform::testonly
