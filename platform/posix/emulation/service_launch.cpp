#include "platform/posix/emulation/service_launch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/errno_error.h"
#include "platform/files.h"
#include "platform/posix/emulation/service_channel.h"
#include "platform/posix/fileio.h"
#include "platform/posix/unique_fd.h"
#include "platform/process.h"
#include "platform/syserror.h"

extern char** environ;

namespace platform::service::posix {

namespace {

using platform::posix::unique_fd;

// Everything the new process needs, made before forking: after fork only
// calls that are safe in a child of a threaded parent are made.
struct LaunchPlan {
  std::string program;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  std::vector<char*> argv;
  std::vector<char*> envp;
  int openMax = 1024;  // how far descriptors are closed by hand
};

LaunchPlan MakePlan(const std::string& dir, const std::vector<std::string>& words, int lockFd, int readyFd) {
  LaunchPlan plan;
  const long openMax = sysconf(_SC_OPEN_MAX);
  if (openMax > 0) plan.openMax = static_cast<int>(std::min<long>(openMax, 1 << 20));
  plan.program = platform::files::NativePath(words.front());
  plan.arguments = words;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string entry = *variable;
    if (entry.rfind("QX_SERVICE_", 0) != 0) plan.environment.push_back(entry);
  }
  plan.environment.push_back(std::string(kChannelVariable) + "=" + dir);
  plan.environment.push_back(std::string(kLockFdVariable) + "=" + std::to_string(lockFd));
  plan.environment.push_back(std::string(kReadyFdVariable) + "=" + std::to_string(readyFd));
  for (auto& argument : plan.arguments) plan.argv.push_back(argument.data());
  plan.argv.push_back(nullptr);
  for (auto& entry : plan.environment) plan.envp.push_back(entry.data());
  plan.envp.push_back(nullptr);
  return plan;
}

// The standard streams on /dev/null. The descriptor opened for it goes again
// unless it is one of the three itself (the stream was closed).
void SilenceStandardStreams() {
  unique_fd null(open("/dev/null", O_RDWR));
  if (!null) return;
  for (const int stream : {0, 1, 2}) dup2(null.get(), stream);
  if (null.get() <= 2) null.release();
}

// Closes every descriptor from `first` to `last` (both included). A kernel
// without close_range gets them closed one by one, up to `openMax`.
void CloseRange(int first, unsigned last, int openMax) {
  if (first < 0 || static_cast<unsigned>(first) > last) return;
  if (syscall(SYS_close_range, static_cast<unsigned>(first), last, 0u) == 0) return;
  for (int fd = first; fd < openMax && static_cast<unsigned>(fd) <= last; ++fd) close(fd);
}

// A service is started by the service manager, not by whoever asked for it:
// none of the starter's descriptors but the standard streams reaches it (a
// pipe of the caller kept open by it would never see its end). Only the
// launch's own descriptors stay.
void CloseAllBut(std::array<int, 3> kept, int openMax) {
  std::sort(kept.begin(), kept.end());
  int next = 3;
  for (const int fd : kept) {
    CloseRange(next, static_cast<unsigned>(fd) - 1, openMax);
    next = std::max(next, fd + 1);
  }
  CloseRange(next, ~0u, openMax);
}

// The service's process: its own session, no terminal streams, the lock and
// the ready pipe kept across exec. Never returns.
[[noreturn]] void ExecService(const LaunchPlan& plan, int lockFd, int readyFd, int errorFd) {
  SilenceStandardStreams();
  fcntl(lockFd, F_SETFD, 0);
  fcntl(readyFd, F_SETFD, 0);
  CloseAllBut({lockFd, readyFd, errorFd}, plan.openMax);
  // A service does not run in its starter's folder (Windows gives it the
  // system folder).
  if (chdir("/") != 0) _exit(127);
  execve(plan.program.c_str(), plan.argv.data(), plan.envp.data());
  const int error = errno;
  ssize_t written = write(errorFd, &error, sizeof error);
  (void)written;
  _exit(127);
}

// Forks twice so that the service is nobody's child here: it survives the
// starter and never lingers as its zombie.
bool SpawnDetached(const LaunchPlan& plan, int lockFd, int readyFd, int errorFd) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    setsid();
    const pid_t service = fork();
    if (service == 0) ExecService(plan, lockFd, readyFd, errorFd);
    _exit(service < 0 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// 0 once the service has reported, or the Windows code of why not.
uint32_t AwaitFirstReport(int readyFd, std::chrono::milliseconds timeout) {
  pollfd ready{readyFd, POLLIN, 0};
  int polled = 0;
  do {
    polled = poll(&ready, 1, static_cast<int>(timeout.count()));
  } while (polled < 0 && errno == EINTR);
  char byte = 0;
  if (polled > 0 && read(readyFd, &byte, 1) == 1) return 0;
  return kErrorServiceRequestTimeout;
}

// Takes the service's lock. A process that has reported its stopped state
// is on its way out and is waited for; any other holder still runs.
bool TakeLock(const std::string& dir, int lockFd, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
    const std::optional<ChannelStatus> status = ReadChannelStatus(dir);
    if (!status || status->status.state != State::Stopped || std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace

uint32_t LaunchService(const std::string& dir, const std::string& commandLine, std::chrono::milliseconds timeout) {
  const std::vector<std::string> words = platform::process::SplitCommandLine(commandLine);
  if (words.empty() || words.front().empty()) return kErrorPathNotFound;

  // Only a regular file of the manager's account is the service's lock: a
  // FIFO there must not hold the start, nor a file others could open.
  unique_fd lock(open((dir + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
  if (!lock || !platform::posix::OwnRegularFile(lock.get())) return kErrorAccessDenied;
  if (!TakeLock(dir, lock.get(), timeout)) return kErrorServiceAlreadyRunning;

  ChannelStatus starting;
  starting.status.state = State::StartPending;
  if (!WriteChannelStatus(dir, starting)) return kErrorAccessDenied;

  int readyPipe[2];
  int errorPipe[2];
  if (pipe2(readyPipe, O_CLOEXEC) != 0) return kErrorNotEnoughMemory;
  unique_fd readyRead(readyPipe[0]), readyWrite(readyPipe[1]);
  if (pipe2(errorPipe, O_CLOEXEC) != 0) return kErrorNotEnoughMemory;
  unique_fd errorRead(errorPipe[0]), errorWrite(errorPipe[1]);

  const LaunchPlan plan = MakePlan(dir, words, lock.get(), readyWrite.get());
  if (!SpawnDetached(plan, lock.get(), readyWrite.get(), errorWrite.get())) return kErrorNotEnoughMemory;
  // Only the service holds the lock and the pipes' write ends from here on.
  lock.reset();
  readyWrite.reset();
  errorWrite.reset();

  int execError = 0;
  if (read(errorRead.get(), &execError, sizeof execError) == static_cast<ssize_t>(sizeof execError)) {
    return WindowsErrorFromErrno(execError);
  }
  return AwaitFirstReport(readyRead.get(), timeout);
}

}  // namespace platform::service::posix
