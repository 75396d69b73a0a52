// How a service host ends a service, shared by the Windows and the Linux
// host. The stop control is handled on another thread than the service's own;
// a service that ends at once on the stop control has its stopped state
// reported before the control returns, so that the caller (which deletes the
// service next) finds it stopped, not still running.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

namespace platform::service::detail {

class ServiceEnding {
 public:
  // `reportStopped` tells the manager the service has stopped; it is called
  // exactly once, on whichever thread sees the end first.
  explicit ServiceEnding(std::function<void()> reportStopped) : reportStopped_(std::move(reportStopped)) {}

  // The service's own thread, once the service has returned.
  void MainEnded() {
    std::unique_lock<std::mutex> lock(mutex_);
    ended_ = true;
    changed_.notify_all();
    if (handlerWaiting_) {
      changed_.wait(lock, [this] { return reported_; });
      return;
    }
    ReportOnce();
  }

  // The service has told the manager it is stopping: it has taken the stop
  // control and ends in its own time, so the handler need not wait longer.
  void StopPending() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopPending_ = true;
    changed_.notify_all();
  }

  // The control handler, right after passing on the stop control: gives the
  // service up to `grace` to end or to report that it is stopping.
  void AwaitEnd(std::chrono::milliseconds grace) {
    std::unique_lock<std::mutex> lock(mutex_);
    handlerWaiting_ = true;
    changed_.wait_for(lock, grace, [this] { return ended_ || stopPending_; });
    handlerWaiting_ = false;
    if (ended_) ReportOnce();
    changed_.notify_all();
  }

 private:
  void ReportOnce() {
    if (reported_) return;
    reportStopped_();
    reported_ = true;
  }

  std::function<void()> reportStopped_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ended_ = false;
  bool stopPending_ = false;
  bool handlerWaiting_ = false;
  bool reported_ = false;
};

// How long the stop control waits for a service to end before it returns.
constexpr std::chrono::milliseconds kStopGrace{5000};

}  // namespace platform::service::detail
