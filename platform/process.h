// Child processes. A command line is one Windows command line: its first
// token names the program. On Linux it is split into arguments by the Windows
// rules (SplitCommandLine) and the program is started directly, never through
// a shell; backslashes in the program's path are separators.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::process {

// The arguments a Windows program receives from a command line, by the rules
// of CommandLineToArgvW and the C runtime: blanks and tabs separate, double
// quotes group, 2n backslashes before a quote give n and the quote toggles,
// 2n+1 give n and a literal quote, "" inside quotes gives a literal quote.
// The first token (the program) follows the program-name rule: opened by a
// quote it runs to the next quote, otherwise to the first blank or tab;
// backslashes are taken as they stand.
std::vector<std::string> SplitCommandLine(std::string_view line);

// The arguments the system itself takes from the line: CommandLineToArgvW on
// Windows; on Linux SplitCommandLine, whose rules are the emulation of it.
std::vector<std::string> SystemArguments(std::string_view line);

// A standard stream the child should get instead of the parent's own.
struct StreamHandle {
  intptr_t native = -1;  // a HANDLE on Windows, a file descriptor on Linux
};

struct StartOptions {
  std::optional<StreamHandle> in, out, err;  // absent: the parent's own
  // A background process that outlives its parent: it gets the null device
  // for its standard streams and inherits no handles, so nobody waiting for
  // the parent's output waits for it.
  bool detached = false;
  // A child that must not reach the parent's terminal: on Linux it gets a
  // session of its own and so no controlling terminal; Windows starts every
  // child without a console window already.
  bool withoutTerminal = false;
  // A child that must not outlive this program, however the program ends
  // (killed included): Windows puts it, created suspended, into a job that
  // ends everything in it when the program's handle to the job goes, then
  // lets it run; Linux has it killed when the thread that started it ends
  // (so start it from a thread that lives as long as the child matters).
  // A child that cannot be bound so is not started. Ignored for detached
  // processes, which are meant to outlive their starter.
  bool endsWithParent = false;
};

enum class WaitResult { Ended, Running, Failed };

// Owns a started process (its handle on Windows, its pid on Linux). Move-only;
// destruction closes the handle and never kills the process.
class Process {
 public:
  // Starts the command line with the parent's standard handles inherited and
  // no console window, the parent's environment and current directory.
  // Empty optional when it cannot be started; *error gets the Windows error
  // code then.
  static std::optional<Process> Start(const std::string& commandLine, const StartOptions& options = {},
                                      uint32_t* error = nullptr);

  Process(Process&&) noexcept;
  Process& operator=(Process&&) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  // Waits at most `limit` for the process to end (a process that has already
  // ended is noticed at once). Ended is decided from the process state, never
  // from the exit value, so an exit code of 259 is no obstacle.
  WaitResult Wait(std::chrono::milliseconds limit);

  // The exit code once ended; a process ended by a signal (Linux) gives a
  // non-zero code (128 + the signal number).
  std::optional<uint32_t> ExitCode();

  // Ends the process at once, as a kill does (TerminateProcess / SIGKILL):
  // it gets no chance to clean up. False when it could not be asked to end.
  bool Terminate();

  // The process's id, as the system's process list shows it.
  uint32_t Id() const;

  struct Impl;

 private:
  explicit Process(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The running program's own arguments, the program first, in UTF-8. Windows
// takes them from the wide command line, so they are exact whatever the
// ANSI code page; Linux gives argv as it is.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Overwrites the arguments at `indexes` (of ProgramArguments) with "x" in
// the process's own argument memory, once the program has copied them: what
// other users see of the running process (Linux: /proc/PID/cmdline, which is
// argv itself; Windows: the command line buffers, wide and ANSI) then no
// longer holds them, and the arguments still split into the same words.
// Windows: the C runtime's argv, which splits doubled quotes by other rules
// than the system and so may not match the indexes, is overwritten whole
// after the program's name; the program works on its copy.
void HideArguments(int argc, char** argv, const std::vector<int>& indexes);

// The running process's id (GetCurrentProcessId / getpid).
uint32_t CurrentProcessId();

// Waits at most `limit` for the process with the given id, which need not
// be a child of this one, to end: Ended as soon as it has ended or when no
// process has that id, Running when it still runs after `limit`, Failed
// when the system cannot tell. A process that ended but was not yet
// collected by its parent counts as ended.
WaitResult WaitForProcessId(uint32_t id, std::chrono::milliseconds limit);

}  // namespace platform::process
