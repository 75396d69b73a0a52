#include "qxsetup/runcmd.h"

#include <cstdint>
#include <string>

#include "messages/format.h"
#include "platform/msgbox.h"
#include "qxsetup/qxinstall.h"

namespace {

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

int StartProcess(const char* commandLine, const platform::process::StartOptions& options,
                 std::optional<platform::process::Process>* process) {
  *process = platform::process::Process::Start(commandLine, options);
  return process->has_value() ? 1 : 0;
}

int RunCommand(const char* commandLine, unsigned long* exitCode, const platform::process::StreamHandle* in,
               const platform::process::StreamHandle* out, const platform::process::StreamHandle* err,
               const char* displayText) {
  const int verbose = IsVerboseMode();
  if (commandLine == nullptr || exitCode == nullptr) return 0;
  std::optional<platform::process::Process> process;
  if (StartProcess(commandLine, OptionsFor(in, out, err), &process) == 0) return 0;
  const auto status = AwaitExit(*process);
  if (!status) return 0;
  *exitCode = *status;
  if (verbose != 0) ShowExitBox(*status, displayText != nullptr ? displayText : commandLine);
  return 1;
}
