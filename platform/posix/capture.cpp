/*
 * Runs a command line to its end, feeding it input and collecting its output and exit code. Run
 * connects three pipes, which Pump serves from one poll loop; RunInTerminal uses a
 * pseudo-terminal, so both output streams arrive mixed in `out` and `err` stays empty. Both drain
 * the output before waiting for the exit, since a child blocked on unread output would never end.
 */
#include "platform/capture.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/common/capture_child.h"
#include "platform/posix/program.h"
#include "platform/posix/unique_fd.h"
#include "platform/process.h"

namespace platform::capture {

namespace {

using posix::unique_fd;

struct Pipe {
  unique_fd read, write;
};

// Close-on-exec keeps the parent's ends out of the started program: a child holding the write end
// of its own input would never see that input end.
bool MakePipe(Pipe* p) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  p->read.reset(fds[0]);
  p->write.reset(fds[1]);
  return true;
}

// Feeds `input` to `in` (then closes it) while collecting `out` and `err`.
void Pump(unique_fd in, const std::string& input, unique_fd out, unique_fd err, std::string* outText,
          std::string* errText) {
  size_t written = 0;
  if (input.empty()) in.reset();
  // A blocking write of more than the pipe has room for would stall here while the child waits for
  // its output to be read.
  if (in.get() >= 0) ::fcntl(in.get(), F_SETFL, O_NONBLOCK);
  char buffer[4096];
  while (out.get() >= 0 || err.get() >= 0) {
    // A closed stream's descriptor is negative, which poll skips. After an interrupted poll the
    // zeroed revents make this pass do nothing.
    pollfd fds[3] = {{out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}, {in.get(), POLLOUT, 0}};
    if (::poll(fds, 3, -1) < 0 && errno != EINTR) return;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? outText : errText)->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        (i == 0 ? out : err).reset();
      }
    }
    if (fds[2].fd >= 0 && fds[2].revents != 0) {
      const ssize_t n = ::write(in.get(), input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // A broken pipe counts as everything written, so the input closes below while output is
      // still collected.
      if (n < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
      if (written >= input.size()) in.reset();
    }
  }
}

}  // namespace

std::optional<Output> Run(const std::string& commandLine, const std::string& input) {
  Pipe in, out, err;
  if (!MakePipe(&in) || !MakePipe(&out) || !MakePipe(&err)) return std::nullopt;
  std::optional<process::Process> child =
      detail::StartWithStreams(commandLine, in.read.get(), out.write.get(), err.write.get());
  if (!child) return std::nullopt;
  // While this process holds the child's write ends, Pump's reads would never reach end of file.
  in.read.reset();
  out.write.reset();
  err.write.reset();

  // A child that stops reading its input must not kill us with SIGPIPE.
  struct sigaction ignore = {}, old = {};
  // Set only once the child is started, because an ignored signal stays ignored across exec.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  Output result;
  Pump(std::move(in.write), input, std::move(out.read), std::move(err.read), &result.out, &result.err);
  ::sigaction(SIGPIPE, &old, nullptr);

  result.exitCode = detail::WaitForExitCode(*child);
  return result;
}

std::optional<Output> RunInTerminal(const std::string& commandLine, const std::string& input) {
  std::vector<std::string> args = process::SplitCommandLine(commandLine);
  if (args.empty() || args[0].empty()) return std::nullopt;
  const std::string program = posix::ResolveProgram(args[0]);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return std::nullopt;
  // A failed execv ends the child with status 127, so the caller still gets an Output, not an
  // empty optional.
  if (pid == 0) {
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  unique_fd terminal(master);
  if (!input.empty()) {
    ssize_t ignored = ::write(terminal.get(), input.data(), input.size());
    (void)ignored;
  }
  Output result;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(terminal.get(), buffer, sizeof buffer);
    if (n > 0) {
      result.out.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the child has closed the terminal
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitCode = posix::ExitCodeOf(status);
  return result;
}

}  // namespace platform::capture
