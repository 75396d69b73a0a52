#include "platform/detail/replace_retry.h"

#include <thread>

namespace platform::files {

namespace {

ReplaceRetry WithRealPause(ReplaceRetry retry) {
  if (!retry.pause) retry.pause = [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); };
  return retry;
}

ReplaceRetry& Retry() {
  static ReplaceRetry retry = WithRealPause(ReplaceRetry());
  return retry;
}

}  // namespace

void SetReplaceRetry(ReplaceRetry retry) { Retry() = WithRealPause(std::move(retry)); }

const ReplaceRetry& detail::CurrentReplaceRetry() { return Retry(); }

}  // namespace platform::files
