#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/common/errno_error.h"
#include "platform/common/error_result.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/posix/program.h"
#include "platform/posix/unique_fd.h"
#include "platform/syserror.h"

extern char** environ;

namespace platform::posix {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string ResolveProgram(const std::string& token) {
  std::string path = files::NativePath(token);
  const auto slash = path.rfind('/');
  const bool hasExtension = path.find('.', slash == std::string::npos ? 0 : slash) != std::string::npos;
  if (slash == std::string::npos) {
    const std::string dirs = env::Get("PATH").value_or("");
    for (std::size_t start = 0; start <= dirs.size();) {
      const auto end = std::min(dirs.find(':', start), dirs.size());
      const std::string dir = dirs.substr(start, end - start);
      const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + path;
      if (IsExecutableFile(candidate)) return candidate;
      if (!hasExtension && IsExecutableFile(candidate + ".exe")) return candidate + ".exe";
      start = end + 1;
    }
    return path;
  }
  if (!hasExtension && !IsExecutableFile(path) && IsExecutableFile(path + ".exe")) return path + ".exe";
  return path;
}

uint32_t ExitCodeOf(int status) {
  if (WIFEXITED(status)) return static_cast<uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 128u + static_cast<uint32_t>(WTERMSIG(status));
  return 1;
}

}  // namespace platform::posix

namespace platform::process {

namespace {

using posix::ExitCodeOf;
using posix::ResolveProgram;

class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;

  void Redirect(const std::optional<StreamHandle>& handle, int target) {
    if (handle) posix_spawn_file_actions_adddup2(&actions_, static_cast<int>(handle->native), target);
  }
  void OpenNull(int target, int flags) { posix_spawn_file_actions_addopen(&actions_, target, "/dev/null", flags, 0); }
  posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// Gives the child one of its standard streams. A descriptor already in its
// place loses close-on-exec instead (dup2 onto itself would keep the flag).
void RedirectInChild(const std::optional<StreamHandle>& handle, int target) {
  if (!handle) return;
  const int fd = static_cast<int>(handle->native);
  if (fd == target) {
    fcntl(fd, F_SETFD, 0);
  } else {
    dup2(fd, target);
  }
}

// The child of StartBound, between fork and exec: only calls that are safe
// there. The parent's death signal is armed first; a parent that died before
// that (the child then belongs to another process) is not waited for: the
// child gives up. An exec that fails sends its errno through `errorFd`.
[[noreturn]] void ExecBound(const std::string& program, char* const* argv, const StartOptions& options, pid_t parent,
                            int errorFd) {
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
  if (options.withoutTerminal) setsid();
  RedirectInChild(options.in, 0);
  RedirectInChild(options.out, 1);
  RedirectInChild(options.err, 2);
  execve(program.c_str(), argv, environ);
  const int error = errno;
  const ssize_t written = write(errorFd, &error, sizeof error);
  (void)written;
  _exit(127);
}

// Starts a child that the kernel kills when this thread ends (posix_spawn
// cannot arm that signal). Gives 0 and the child's pid, or the errno of why
// it did not start; a child whose exec failed has been collected.
int StartBound(const std::string& program, char* const* argv, const StartOptions& options, pid_t* pid) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return errno;
  posix::unique_fd errorRead(pipeFds[0]);
  posix::unique_fd errorWrite(pipeFds[1]);
  // Above the standard streams, which the child's redirections overwrite
  // (a parent started without them gets such low numbers).
  if (errorWrite.get() <= 2) errorWrite.reset(fcntl(errorWrite.get(), F_DUPFD_CLOEXEC, 3));
  if (!errorWrite) return errno;
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) return errno;
  if (child == 0) ExecBound(program, argv, options, parent, errorWrite.get());
  errorWrite.reset();
  int error = 0;
  ssize_t got = 0;
  do {
    got = read(errorRead.get(), &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof error)) {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return error;
  }
  *pid = child;
  return 0;
}

// Starts an unbound child with posix_spawn.
int Spawn(const std::string& program, char* const* argv, const StartOptions& options, pid_t* pid) {
  FileActions actions;
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (options.detached) {
    actions.OpenNull(0, O_RDONLY);
    actions.OpenNull(1, O_WRONLY);
    actions.OpenNull(2, O_WRONLY);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  } else {
    actions.Redirect(options.in, 0);
    actions.Redirect(options.out, 1);
    actions.Redirect(options.err, 2);
    if (options.withoutTerminal) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  }
  const int failed = posix_spawn(pid, program.c_str(), actions.Get(), &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  return failed;
}

}  // namespace

struct Process::Impl {
  pid_t pid = -1;
  posix::unique_fd pidfd;  // notices the end at once; none when the kernel has none
  std::optional<uint32_t> exitCode;

  // Reaps the child when it has ended; false when waiting failed.
  bool Reap() {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done < 0) return false;
    if (done == pid) exitCode = ExitCodeOf(status);
    return true;
  }

  bool PollPidfd(std::chrono::milliseconds limit) {
    pollfd entry{pidfd.get(), POLLIN, 0};
    const int ready = poll(&entry, 1, static_cast<int>(std::min<long long>(limit.count(), 1 << 30)));
    return ready >= 0 || errno == EINTR;
  }

  // Without a pidfd: short looks that grow, so a quick child is seen quickly.
  bool PollByLooking(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto step = std::chrono::milliseconds(1);
    while (!exitCode && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(step);
      step = std::min(step * 2, std::chrono::milliseconds(50));
      if (!Reap()) return false;
    }
    return true;
  }
};

std::optional<Process> Process::Start(const std::string& commandLine, const StartOptions& options, uint32_t* error) {
  const auto args = SplitCommandLine(commandLine);
  if (args.empty() || args[0].empty()) {
    platform::detail::SetError(error, kErrorInvalidParameter);
    return std::nullopt;
  }
  const std::string program = ResolveProgram(args[0]);
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  const bool bound = options.endsWithParent && !options.detached;
  const int failed =
      bound ? StartBound(program, argv.data(), options, &pid) : Spawn(program, argv.data(), options, &pid);
  if (failed != 0) {
    platform::detail::SetError(error, WindowsErrorFromErrno(failed));
    return std::nullopt;
  }
  auto impl = std::make_unique<Impl>();
  impl->pid = pid;
  impl->pidfd.reset(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  return Process(std::move(impl));
}

Process::Process(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Process::Process(Process&&) noexcept = default;
Process& Process::operator=(Process&&) noexcept = default;
Process::~Process() = default;

WaitResult Process::Wait(std::chrono::milliseconds limit) {
  if (impl_->exitCode) return WaitResult::Ended;
  if (!impl_->Reap()) return WaitResult::Failed;
  if (impl_->exitCode) return WaitResult::Ended;
  const bool looked = impl_->pidfd ? impl_->PollPidfd(limit) && impl_->Reap() : impl_->PollByLooking(limit);
  if (!looked) return WaitResult::Failed;
  return impl_->exitCode ? WaitResult::Ended : WaitResult::Running;
}

std::optional<uint32_t> Process::ExitCode() { return impl_->exitCode; }

bool Process::Terminate() {
  if (impl_->exitCode) return true;  // collected: its pid may be another's now
  return kill(impl_->pid, SIGKILL) == 0 || errno == ESRCH;
}

uint32_t Process::Id() const { return static_cast<uint32_t>(impl_->pid); }

WaitResult WaitForProcessId(uint32_t id, std::chrono::milliseconds limit) {
  const posix::unique_fd pidfd(static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(id), 0)));
  if (!pidfd) return errno == ESRCH ? WaitResult::Ended : WaitResult::Failed;
  // The descriptor becomes readable when the process ends, before anyone
  // collects it.
  pollfd entry{pidfd.get(), POLLIN, 0};
  const int ready = poll(&entry, 1, static_cast<int>(std::clamp<long long>(limit.count(), 0, 1 << 30)));
  if (ready < 0) return WaitResult::Failed;
  return ready > 0 ? WaitResult::Ended : WaitResult::Running;
}

std::vector<std::string> SystemArguments(std::string_view line) { return SplitCommandLine(line); }

std::vector<std::string> ProgramArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void HideArguments(int argc, char** argv, const std::vector<int>& indexes) {
  for (const int index : indexes) {
    if (index > 0 && index < argc && argv[index] != nullptr) std::memset(argv[index], 'x', std::strlen(argv[index]));
  }
}

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

}  // namespace platform::process
