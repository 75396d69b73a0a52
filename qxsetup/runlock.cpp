#include "qxsetup/runlock.h"

#include <cstdint>
#include <cstdio>

#include "qxsetup/error.h"

namespace {

constexpr const char* kLockName = "HallgardSendralSetup";

}  // namespace

std::optional<platform::MachineLock> TakeRunLock() {
  bool busy = false;
  uint32_t error = 0;
  std::optional<platform::MachineLock> lock = platform::MachineLock::Take(kLockName, &busy, &error);
  if (lock) return lock;
  if (busy) {
    std::fputs(
        "ERROR:  Another run of znweb_config or znweb_unconfig is in progress on this machine.  "
        "Nothing was changed; try again when it has finished.  Exiting\n",
        stderr);
  } else {
    PrintSystemError("CreateMutex", error);
  }
  return std::nullopt;
}
