#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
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
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, program.c_str(), actions.Get(), &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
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

std::vector<std::string> SystemArguments(std::string_view line) { return SplitCommandLine(line); }

std::vector<std::string> ProgramArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void HideArguments(int argc, char** argv, const std::vector<int>& indexes) {
  for (const int index : indexes) {
    if (index > 0 && index < argc && argv[index] != nullptr) std::memset(argv[index], 'x', std::strlen(argv[index]));
  }
}

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

}  // namespace platform::process
