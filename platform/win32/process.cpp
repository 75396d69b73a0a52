#include "platform/process.h"

#include <windows.h>
// shellapi.h needs the types windows.h declares.
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/common/error_result.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"

namespace platform::process {

namespace {

// The process handle: closed once; it ends the process only on Terminate or
// when a bound child cannot be bound.
using win32::unique_handle;

HANDLE HandleOr(const std::optional<StreamHandle>& given, DWORD standard) {
  return given ? reinterpret_cast<HANDLE>(given->native) : GetStdHandle(standard);
}

// The child's standard handles: the given ones, the parent's for the rest.
// With none given, the parent's three, marked as carried only when at least
// one exists (a process without a console may have none).
void SetStandardHandles(const StartOptions& options, STARTUPINFOW* startup) {
  startup->hStdInput = HandleOr(options.in, STD_INPUT_HANDLE);
  startup->hStdOutput = HandleOr(options.out, STD_OUTPUT_HANDLE);
  startup->hStdError = HandleOr(options.err, STD_ERROR_HANDLE);
  const bool anyGiven = options.in || options.out || options.err;
  const bool anyPresent =
      startup->hStdInput != nullptr || startup->hStdOutput != nullptr || startup->hStdError != nullptr;
  if (anyGiven || anyPresent) startup->dwFlags |= STARTF_USESTDHANDLES;
}

// The job of the children that end with this program. It is never
// inherited, so only this process holds it: when the process ends, however
// it ends, the system closes the handle and the job ends every process in it
// (the children's own children included, which start inside it and may not
// break away). Null when the system gave none.
HANDLE ChildrenJob() {
  static const unique_handle job = [] {
    unique_handle made(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (made && !SetInformationJobObject(made.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
      made.reset();
    }
    return made;
  }();
  return job ? job.get() : nullptr;
}

// Puts a child created suspended into the job, then lets it run: it cannot
// start anything before it is inside. A child that cannot be put there is
// ended before it ran; gives the Windows error code, 0 for success.
DWORD BindToThisProgram(HANDLE process, HANDLE thread) {
  const HANDLE job = ChildrenJob();
  DWORD error = job == nullptr ? ERROR_NOT_ENOUGH_MEMORY : ERROR_SUCCESS;
  if (error == ERROR_SUCCESS && !AssignProcessToJobObject(job, process)) error = GetLastError();
  if (error == ERROR_SUCCESS && ResumeThread(thread) == static_cast<DWORD>(-1)) error = GetLastError();
  if (error != ERROR_SUCCESS) {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
  }
  return error;
}

WaitResult WaitOn(HANDLE process, std::chrono::milliseconds limit) {
  const auto ms = std::clamp<long long>(limit.count(), 0, INFINITE - 1);
  switch (WaitForSingleObject(process, static_cast<DWORD>(ms))) {
    case WAIT_OBJECT_0:
      return WaitResult::Ended;
    case WAIT_TIMEOUT:
      return WaitResult::Running;
    default:
      return WaitResult::Failed;
  }
}

}  // namespace

struct Process::Impl {
  unique_handle process;
  DWORD id = 0;
};

std::optional<Process> Process::Start(const std::string& commandLine, const StartOptions& options, uint32_t* error) {
  // A command line that cannot be carried exactly starts nothing.
  const std::optional<std::wstring> wideLine = win32::Widen(commandLine);
  if (!wideLine) {
    platform::detail::SetError(error, ERROR_NO_UNICODE_TRANSLATION);
    return std::nullopt;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  BOOL inherit = TRUE;
  DWORD flags = CREATE_NO_WINDOW;
  if (options.detached) {
    inherit = FALSE;
    flags = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP;
  } else {
    SetStandardHandles(options, &startup);
    if (options.endsWithParent) flags |= CREATE_SUSPENDED;
  }
  std::vector<wchar_t> line(wideLine->begin(), wideLine->end());
  line.push_back(L'\0');
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, inherit, flags, nullptr, nullptr, &startup, &info)) {
    platform::detail::SetError(error, GetLastError());
    return std::nullopt;
  }
  unique_handle process(info.hProcess);
  const unique_handle thread(info.hThread);  // needed only to let a bound child run
  if ((flags & CREATE_SUSPENDED) != 0) {
    if (const DWORD bindError = BindToThisProgram(process.get(), thread.get()); bindError != ERROR_SUCCESS) {
      platform::detail::SetError(error, bindError);
      return std::nullopt;
    }
  }
  return Process(std::make_unique<Impl>(Impl{std::move(process), info.dwProcessId}));
}

Process::Process(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Process::Process(Process&&) noexcept = default;
Process& Process::operator=(Process&&) noexcept = default;
Process::~Process() = default;

WaitResult Process::Wait(std::chrono::milliseconds limit) { return WaitOn(impl_->process.get(), limit); }

std::optional<uint32_t> Process::ExitCode() {
  DWORD code = 0;
  if (!GetExitCodeProcess(impl_->process.get(), &code)) return std::nullopt;
  return static_cast<uint32_t>(code);
}

bool Process::Terminate() { return TerminateProcess(impl_->process.get(), 1) != 0; }

uint32_t Process::Id() const { return impl_->id; }

WaitResult WaitForProcessId(uint32_t id, std::chrono::milliseconds limit) {
  const unique_handle process(OpenProcess(SYNCHRONIZE, FALSE, id));
  // No process has the id (any more).
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER ? WaitResult::Ended : WaitResult::Failed;
  return WaitOn(process.get(), limit);
}

namespace {

// CommandLineToArgvW's split, each argument in UTF-8; an argument without an
// exact UTF-8 form (an unpaired surrogate) comes back empty.
std::vector<std::string> ArgumentsOf(const wchar_t* line) {
  std::vector<std::string> args;
  int count = 0;
  const win32::unique_local<wchar_t**> list(CommandLineToArgvW(line, &count));
  if (!list) return args;
  for (int i = 0; i < count; ++i) args.push_back(win32::Narrow(list.get()[i]).value_or(std::string()));
  return args;
}

}  // namespace

std::vector<std::string> SystemArguments(std::string_view line) {
  const std::optional<std::wstring> wide = win32::Widen(line);
  if (!wide) return {};
  return ArgumentsOf(wide->c_str());
}

std::vector<std::string> ProgramArguments(int, char**) { return ArgumentsOf(GetCommandLineW()); }

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Where the argument starting at `at` ends in a command line, by the rules
// CommandLineToArgvW (which gave the program its arguments) splits it with:
// at a blank outside quotes. Backslashes escape a quote only in front of
// it. Unescaped quotes come in runs: the quotes of a run are counted on from
// the open or closed state before it, every third one is a literal quote
// that leaves the quotes closed, and a count of two closes them too, so
// "" inside quotes gives a quote and ends the quoting.
template <typename Char>
std::size_t ArgumentEnd(const Char* line, std::size_t at) {
  int quotes = 0;  // 0: outside quotes
  while (line[at] != 0 && (quotes != 0 || !IsBlank(static_cast<wchar_t>(line[at])))) {
    if (line[at] == '\\') {
      std::size_t slashes = 0;
      while (line[at] == '\\') ++at, ++slashes;
      if (line[at] == '"' && slashes % 2 == 1) ++at;  // an escaped quote
      if (line[at] != '"') continue;
    }
    if (line[at] != '"') {
      ++at;
      continue;
    }
    for (++quotes, ++at; line[at] == '"'; ++at) {
      if (++quotes == 3) quotes = 0;
    }
    if (quotes == 2) quotes = 0;
  }
  return at;
}

// The program's name ends at the next quote when it starts with one, else
// at the first blank; quotes do not nest there and backslashes escape
// nothing.
template <typename Char>
std::size_t ProgramNameEnd(const Char* line) {
  std::size_t at = 0;
  if (line[0] == '"') {
    for (at = 1; line[at] != 0 && line[at] != '"'; ++at) {
    }
    return line[at] == '"' ? at + 1 : at;
  }
  while (line[at] != 0 && !IsBlank(static_cast<wchar_t>(line[at]))) ++at;
  return at;
}

// Fills the characters of the arguments at `indexes` with "x", so that the
// line splits into the same number of arguments, those of the same length.
template <typename Char>
void HideInCommandLine(Char* line, const std::vector<int>& indexes) {
  if (line == nullptr) return;
  std::size_t at = ProgramNameEnd(line);
  for (int index = 1; line[at] != 0; ++index) {
    while (IsBlank(static_cast<wchar_t>(line[at]))) ++at;
    if (line[at] == 0) break;
    const std::size_t end = ArgumentEnd(line, at);
    if (std::find(indexes.begin(), indexes.end(), index) != indexes.end()) {
      std::fill(line + at, line + end, static_cast<Char>('x'));
    }
    at = end;
  }
}

}  // namespace

void HideArguments(int argc, char** argv, const std::vector<int>& indexes) {
  // The arguments were read from the wide command line; the ANSI line holds
  // the same words.
  HideInCommandLine(GetCommandLineW(), indexes);
  HideInCommandLine(GetCommandLineA(), indexes);
  if (indexes.empty()) return;
  for (int index = 1; index < argc; ++index) {
    if (argv[index] != nullptr) std::memset(argv[index], 'x', std::strlen(argv[index]));
  }
}

uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

}  // namespace platform::process
