// The bounded wait for a held lock, as SetLockWait put it in place.
#pragma once

#include <functional>

#include "platform/files.h"

namespace platform::files::detail {

const LockWait& CurrentLockWait();

// One try at a lock: taken, held by another process, or failed otherwise.
enum class LockTry { Taken, Held, Failed };

// Tries until the lock is taken or the try fails, pausing between tries as
// `wait` says; Held once the pauses add up to its limit. Each pause counts
// at least a millisecond, so that a zero interval still comes to an end.
LockTry TryWithinLimit(const LockWait& wait, const std::function<LockTry()>& attempt);

}  // namespace platform::files::detail
