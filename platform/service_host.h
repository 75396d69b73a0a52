// The service side: what a service executable (our sendrald.exe stand-in)
// uses to talk to the manager. Windows: the service control dispatcher;
// Linux: the emulation's status channel.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/service.h"

namespace platform::service {

class StatusReporter {
 public:
  virtual ~StatusReporter() = default;
  // Tells the manager the service's state. `acceptsStop` says whether the
  // stop control is taken in that state.
  virtual void Report(State state, uint32_t waitHintMs, bool acceptsStop) = 0;
};

// The stop control as the service sees it: set by the host's control
// handler, waited for by the service.
class StopSignal {
 public:
  void Request() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requested_ = true;
    }
    changed_.notify_all();
  }
  bool Requested() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requested_;
  }
  // True as soon as the stop control arrived, false when `limit` passed
  // without it.
  bool WaitFor(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return requested_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool requested_ = false;
};

// `serviceMain` runs the service: it reports its states through the reporter
// and returns when it has ended, after the stop control or on its own; the
// host then reports the stopped state unless the service already did.
// Returns the process exit code. *ok turns false when the process was not
// started by the manager (nothing was run then).
using ServiceMain = std::function<int(StatusReporter& reporter, StopSignal& stop)>;
int RunService(const std::wstring& name, const ServiceMain& serviceMain, bool* ok);

}  // namespace platform::service
