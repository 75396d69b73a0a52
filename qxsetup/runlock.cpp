#include "qxsetup/runlock.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "qxsetup/error.h"

namespace {

constexpr const char* kLockName = "HallgardSendralSetup";

void ReportBusy(const std::string& held) {
  if (held.empty()) {
    std::fputs(
        "ERROR:  Another run of znweb_config or znweb_unconfig is in progress on this machine.  "
        "Nothing was changed; try again when it has finished.  Exiting\n",
        stderr);
    return;
  }
  std::fprintf(stderr,
               "ERROR:  The lock file \"%s\" is held by another process.  Nothing was changed; "
               "try again when it has finished.  Exiting\n",
               held.c_str());
}

// A lock file that others could open or replace would let them hold or
// redirect the lock: it is not used, and the user is told which one it is.
void ReportUntrusted(const std::string& refused) {
  std::fprintf(stderr,
               "ERROR:  The lock file \"%s\" is not a regular file owned by this account (a link, or made by "
               "another user) and is not used.  Nothing was changed; remove it and run again.  Exiting\n",
               refused.c_str());
}

}  // namespace

std::optional<platform::MachineLock> TakeRunLock() {
  bool busy = false;
  uint32_t error = 0;
  std::string what;
  std::optional<platform::MachineLock> lock = platform::MachineLock::Take(kLockName, &busy, &error, &what);
  if (lock) return lock;
  if (busy) {
    ReportBusy(what);
  } else if (!what.empty()) {
    ReportUntrusted(what);
  } else {
    PrintSystemError("CreateMutex", error);
  }
  return std::nullopt;
}
