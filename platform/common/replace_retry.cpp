// The injectable waits of the files facility: the retry of a refused replace
// and the bounded wait for a held lock.
#include "platform/common/replace_retry.h"

#include <algorithm>
#include <thread>

#include "platform/common/lock_wait.h"

namespace platform::files {

namespace {

// Gives settings with an empty pause a real sleep, so the stored ones can be called without a
// check.
template <typename Wait>
Wait WithRealPause(Wait wait) {
  if (!wait.pause) wait.pause = [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); };
  return wait;
}

ReplaceRetry& Retry() {
  static ReplaceRetry retry = WithRealPause(ReplaceRetry());
  return retry;
}

LockWait& CurrentWait() {
  static LockWait wait = WithRealPause(LockWait());
  return wait;
}

}  // namespace

void SetLockWait(LockWait wait) { CurrentWait() = WithRealPause(std::move(wait)); }

const LockWait& detail::CurrentLockWait() { return CurrentWait(); }

// Tries at least once, even with a zero limit. Time is summed from the intervals rather than read
// from a clock, so a pause that does not sleep still reaches the limit: 10000 ms in steps of 100
// ms makes at most 101 attempts.
detail::LockTry detail::TryWithinLimit(const LockWait& wait, const std::function<LockTry()>& attempt) {
  // Counts at least 1 ms a round, or a zero interval would never reach the limit.
  const std::chrono::milliseconds step = std::max(wait.interval, std::chrono::milliseconds(1));
  for (std::chrono::milliseconds waited{0};; waited += step) {
    const LockTry result = attempt();
    if (result != LockTry::Held || waited >= wait.limit) return result;
    wait.pause(wait.interval);
  }
}

void SetReplaceRetry(ReplaceRetry retry) { Retry() = WithRealPause(std::move(retry)); }

const ReplaceRetry& detail::CurrentReplaceRetry() { return Retry(); }

}  // namespace platform::files
