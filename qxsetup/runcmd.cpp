#include "qxsetup/runcmd.h"

#include <cstdint>
#include <string>

#include "messages/catalog_text.h"
#include "messages/format.h"
#include "messages/msgtable.h"
#include "platform/msgbox.h"
#include "qxsetup/error.h"
#include "qxsetup/qxinstall.h"

namespace {

uint32_t& LastError() {
  static uint32_t error = 0;
  return error;
}

// The program a command line names; its path never holds a password.
std::string ProgramOf(const char* commandLine) {
  const auto args = platform::process::SplitCommandLine(commandLine);
  return args.empty() ? std::string() : args.front();
}

// Message 237 on standard error with the program and the system's text for
// the start's error, its inserts naming the program.
void ReportCannotStart(const char* commandLine) {
  const std::string program = ProgramOf(commandLine);
  const uint32_t code = LastError();
  // No code, no text: "The operation completed successfully" is no reason.
  const std::string reason =
      code != 0 ? SystemErrorReason(code, program) : qx::Format(qx::CatalogText(MSG_SYSTEM_ERROR_CODE), 0ul);
  qx::PrintError("%s\n", qx::Format(qx::CatalogText(MSG_CANNOT_START), program.c_str(), reason.c_str()).c_str());
}

std::chrono::milliseconds& Round() {
  static std::chrono::milliseconds round{2000};
  return round;
}

platform::process::StartOptions OptionsFor(const platform::process::StreamHandle* in,
                                           const platform::process::StreamHandle* out,
                                           const platform::process::StreamHandle* err) {
  platform::process::StartOptions options;
  // A run that is killed (a hanging tool is the usual reason) takes its tool
  // along: a tool left running would go on changing the machine beside the
  // recovery.
  options.endsWithParent = true;
  if (in != nullptr) options.in = *in;
  if (out != nullptr) options.out = *out;
  if (err != nullptr) options.err = *err;
  return options;
}

// Waits round after round, without a time limit, until the process has ended;
// an empty optional when its state or exit code cannot be read.
std::optional<uint32_t> AwaitExit(platform::process::Process& process) {
  for (;;) {
    const auto state = process.Wait(Round());
    if (state == platform::process::WaitResult::Failed) return std::nullopt;
    if (state == platform::process::WaitResult::Ended) return process.ExitCode();
  }
}

// The verbose-mode box: captioned with the exit status as a signed 32-bit
// number, as the status would print on Windows.
void ShowExitBox(uint32_t status, const char* text) {
  platform::msgbox::Show(platform::msgbox::MakeBox(text,
                                                   qx::Format("%ld", static_cast<long>(static_cast<int32_t>(status))),
                                                   platform::msgbox::Icon::Information, platform::msgbox::Buttons::Ok));
}

}  // namespace

void SetRunCommandRound(std::chrono::milliseconds round) { Round() = round; }

std::chrono::milliseconds RunCommandRound() { return Round(); }

unsigned long RunCommandError() { return LastError(); }

int StartProcess(const char* commandLine, const platform::process::StartOptions& options,
                 std::optional<platform::process::Process>* process) {
  uint32_t error = 0;
  *process = platform::process::Process::Start(commandLine, options, &error);
  if (!process->has_value()) LastError() = error;
  return process->has_value() ? 1 : 0;
}

int RunCommand(const char* commandLine, unsigned long* exitCode, const platform::process::StreamHandle* in,
               const platform::process::StreamHandle* out, const platform::process::StreamHandle* err,
               const char* displayText) {
  const int verbose = IsVerboseMode();
  LastError() = 0;
  if (commandLine == nullptr || exitCode == nullptr) return 0;
  std::optional<platform::process::Process> process;
  if (StartProcess(commandLine, OptionsFor(in, out, err), &process) == 0) {
    ReportCannotStart(commandLine);
    return 0;
  }
  const auto status = AwaitExit(*process);
  if (!status) {
    qx::PrintError("%s\n", qx::Format(qx::CatalogText(MSG_END_NOT_OBSERVED), ProgramOf(commandLine).c_str()).c_str());
    return 0;
  }
  *exitCode = *status;
  if (verbose != 0) ShowExitBox(*status, displayText != nullptr ? displayText : commandLine);
  return 1;
}

int RunCommand(const qx::CommandLine& command, unsigned long* exitCode) {
  return RunCommand(command.line.c_str(), exitCode, nullptr, nullptr, nullptr, command.masked.c_str());
}
