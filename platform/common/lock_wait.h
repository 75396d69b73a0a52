// The bounded wait for a held lock, as SetLockWait put it in place.
#pragma once

#include "platform/files.h"

namespace platform::files::detail {

const LockWait& CurrentLockWait();

}  // namespace platform::files::detail
