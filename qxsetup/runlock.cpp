#include "qxsetup/runlock.h"

#include <cstdint>

#include "messages/catalog_text.h"
#include "messages/format.h"
#include "messages/msgtable.h"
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
    qx::PrintError("%s\n", qx::CatalogText(MSG_ANOTHER_RUN));
  } else {
    PrintSystemError("CreateMutex", error);
  }
  return std::nullopt;
}
