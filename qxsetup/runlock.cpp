#include "qxsetup/runlock.h"

#include <cstdint>
#include <string>

#include "messages/catalog_text.h"
#include "messages/format.h"
#include "messages/msgtable.h"
#include "qxsetup/error.h"

namespace {

constexpr const char* kLockName = "HallgardSendralSetup";

void ReportBusy(const std::string& held) {
  if (held.empty()) {
    qx::PrintError("%s\n", qx::CatalogText(MSG_ANOTHER_RUN));
    return;
  }
  qx::PrintError(qx::CatalogText(MSG_LOCK_FILE_HELD), held.c_str());
  qx::PrintError("\n");
}

// A lock file that others could open or replace would let them hold or
// redirect the lock: it is not used, and the user is told which one it is.
void ReportUntrusted(const std::string& refused) {
  qx::PrintError(qx::CatalogText(MSG_LOCK_FILE_UNTRUSTED), refused.c_str());
  qx::PrintError("\n");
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
