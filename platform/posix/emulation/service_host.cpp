// The service side of the Linux service manager emulation: states go to the
// run-state folder's status file; the stop control arrives as SIGTERM.
#include "platform/service_host.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/common/service_ending.h"
#include "platform/posix/emulation/service_channel.h"
#include "platform/posix/unique_fd.h"

namespace platform::service {

namespace {

struct Channel {
  std::string dir;
  platform::posix::unique_fd readyFd;  // until the first report
};

// Takes over what the manager handed the process, and keeps it from the
// service's own children: an inherited lock would keep the service "running"
// after its process ended.
std::optional<Channel> TakeChannel() {
  const char* dir = std::getenv(posix::kChannelVariable);
  const char* lockFd = std::getenv(posix::kLockFdVariable);
  const char* readyFd = std::getenv(posix::kReadyFdVariable);
  if (dir == nullptr || lockFd == nullptr || readyFd == nullptr) return std::nullopt;
  Channel channel{dir, platform::posix::unique_fd(std::atoi(readyFd))};
  // The lock stays open for the life of the process: while it is held the
  // manager sees the service running.
  fcntl(std::atoi(lockFd), F_SETFD, FD_CLOEXEC);
  fcntl(channel.readyFd.get(), F_SETFD, FD_CLOEXEC);
  unsetenv(posix::kChannelVariable);
  unsetenv(posix::kLockFdVariable);
  unsetenv(posix::kReadyFdVariable);
  return channel;
}

class Host : public StatusReporter {
 public:
  explicit Host(Channel channel) : channel_(std::move(channel)), ending_([this] { ReportStopped(); }) {
    status_.pid = getpid();
  }

  void Report(State state, uint32_t waitHintMs, bool acceptsStop) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      status_.status = {state, waitHintMs, acceptsStop};
      Publish();
    }
    if (state == State::StopPending) ending_.StopPending();
  }

  int Run(const ServiceMain& serviceMain) {
    std::thread controls([this] { HandleControls(); });
    const int exitCode = serviceMain(*this, stop_);
    ending_.MainEnded();
    finishing_ = true;
    pthread_kill(controls.native_handle(), SIGTERM);
    controls.join();
    return exitCode;
  }

 private:
  void Publish() {
    posix::WriteChannelStatus(channel_.dir, status_);
    if (channel_.readyFd) {
      // The starter waits for this first report.
      const char byte = 1;
      ssize_t written = write(channel_.readyFd.get(), &byte, 1);
      (void)written;
      channel_.readyFd.reset();
    }
  }

  void ReportStopped() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (status_.status.state == State::Stopped) return;
    status_.status = {State::Stopped, 0, false};
    Publish();
  }

  // The control handler: every SIGTERM is a stop control, answered once the
  // service has ended or had its grace.
  void HandleControls() {
    sigset_t stopSignal;
    sigemptyset(&stopSignal);
    sigaddset(&stopSignal, SIGTERM);
    for (;;) {
      int received = 0;
      if (sigwait(&stopSignal, &received) != 0 || finishing_) return;
      stop_.Request();
      ending_.AwaitEnd(detail::kStopGrace);
      std::lock_guard<std::mutex> lock(mutex_);
      ++status_.controlsHandled;
      posix::WriteChannelStatus(channel_.dir, status_);
    }
  }

  Channel channel_;
  std::mutex mutex_;
  posix::ChannelStatus status_;
  StopSignal stop_;
  detail::ServiceEnding ending_;
  std::atomic<bool> finishing_{false};
};

// A service deleted while it ran goes as soon as it has ended, as on
// Windows, not only when someone next opens it.
void FinishDeletionIfMarked(const std::wstring& name, const std::string& dir) {
  if (posix::MarkedForDeletion(dir)) posix::RemoveService(name);
}

}  // namespace

int RunService(const std::wstring& name, const ServiceMain& serviceMain, bool* ok) {
  std::optional<Channel> channel = TakeChannel();
  if (ok != nullptr) *ok = channel.has_value();
  if (!channel) return 1;
  // Every thread blocks SIGTERM; the control thread alone takes it.
  sigset_t stopSignal;
  sigemptyset(&stopSignal);
  sigaddset(&stopSignal, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignal, nullptr);
  const std::string dir = channel->dir;
  Host host(std::move(*channel));
  const int exitCode = host.Run(serviceMain);
  FinishDeletionIfMarked(name, dir);
  return exitCode;
}

}  // namespace platform::service
