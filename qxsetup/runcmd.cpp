#include "qxsetup/runcmd.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "messages/format.h"
#include "platform/msgbox.h"
#include "platform/syserror.h"
#include "product/mbfmt1/mbfmt1.h"
#include "qxsetup/qxinstall.h"

namespace {

uint32_t& LastError() {
  static uint32_t error = 0;
  return error;
}

std::string WithoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

std::chrono::milliseconds& Round() {
  static std::chrono::milliseconds round{2000};
  return round;
}

platform::process::StartOptions OptionsFor(const platform::process::StreamHandle* in,
                                           const platform::process::StreamHandle* out,
                                           const platform::process::StreamHandle* err) {
  platform::process::StartOptions options;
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
  platform::msgbox::Box box;
  box.text = text;
  box.caption = qx::Format("%ld", static_cast<long>(static_cast<int32_t>(status)));
  box.buttons = platform::msgbox::Buttons::Ok;
  box.icon = platform::msgbox::Icon::Information;
  box.topmost = true;
  platform::msgbox::Show(box);
}

}  // namespace

void SetRunCommandRound(std::chrono::milliseconds round) { Round() = round; }

std::chrono::milliseconds RunCommandRound() { return Round(); }

unsigned long RunCommandError() { return LastError(); }

void ReportCannotStart(const char* commandLine) {
  const auto args = platform::process::SplitCommandLine(commandLine != nullptr ? commandLine : "");
  const std::string program = args.empty() ? std::string() : args.front();
  const uint32_t code = LastError();
  const std::optional<std::string> text = code != 0 ? platform::SystemErrorText(code) : std::nullopt;
  const std::string reason = text ? WithoutLineEnd(*text) : qx::Format("error %lu", static_cast<unsigned long>(code));
  std::fflush(stdout);
  mbfmt_fprintf(stderr, "cannot start \"%s\": %s\n", program.c_str(), reason.c_str());
}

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
  if (StartProcess(commandLine, OptionsFor(in, out, err), &process) == 0) return 0;
  const auto status = AwaitExit(*process);
  if (!status) return 0;
  *exitCode = *status;
  if (verbose != 0) ShowExitBox(*status, displayText != nullptr ? displayText : commandLine);
  return 1;
}
