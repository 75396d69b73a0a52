#include "sandbox/sendrald/server.h"

#include <chrono>
#include <thread>

#include "platform/files.h"
#include "sandbox/lib/sandbox.h"

namespace sendrald {

namespace {

using platform::service::State;
using std::chrono::milliseconds;

// How often a waiting server looks at its control file again.
constexpr milliseconds kControlPoll{50};

int ControlValue(const char* key) { return sandbox::ControlExitCode(kTool, key).value_or(0); }

// Stays start-pending for the control file's time, reporting its hint (and
// a new checkpoint) on every round. False when stopped meanwhile.
bool StayPending(platform::service::StatusReporter& reporter, platform::service::StopSignal& stop) {
  const auto hint = static_cast<uint32_t>(ControlValue("wait_hint"));
  const auto until = std::chrono::steady_clock::now() + milliseconds(ControlValue("pending_ms"));
  while (std::chrono::steady_clock::now() < until) {
    reporter.Report(State::StartPending, hint, false);
    if (stop.WaitFor(kControlPoll)) return false;
  }
  return true;
}

// A server that does not take the stop control runs until the control file
// lets it go.
int RunIgnoringStop(platform::service::StatusReporter& reporter, platform::service::StopSignal& stop) {
  reporter.Report(State::Running, 0, false);
  while (ControlValue("ignore_stop") == 1) stop.WaitFor(kControlPoll);
  return 0;
}

// Told to take its time over stopping, the server stays stop-pending for
// the control file's time, its hint telling the manager how long.
void StopSlowly(platform::service::StatusReporter& reporter) {
  const int pendingMs = ControlValue("stop_pending_ms");
  if (pendingMs <= 0) return;
  const auto until = std::chrono::steady_clock::now() + milliseconds(pendingMs);
  while (std::chrono::steady_clock::now() < until) {
    reporter.Report(State::StopPending, static_cast<uint32_t>(pendingMs), false);
    std::this_thread::sleep_for(kControlPoll);
  }
}

}  // namespace

int Serve(platform::service::StatusReporter& reporter, platform::service::StopSignal& stop) {
  if (ControlValue("stop_at_start") == 1) {
    reporter.Report(State::Stopped, 0, false);
    return 1;
  }
  // A server without its configuration cannot start.
  if (!platform::files::ReadAll(platform::files::SelfDirectory() + "/../etc/sendrald.conf")) {
    reporter.Report(State::Stopped, 0, false);
    return 2;
  }
  // Told to take its time, the server stays start-pending first; otherwise it
  // is running by its first report, as a server that starts quickly is.
  if (ControlValue("pending_ms") > 0 && !StayPending(reporter, stop)) return 0;
  if (ControlValue("ignore_stop") == 1) return RunIgnoringStop(reporter, stop);
  reporter.Report(State::Running, 0, true);
  while (!stop.WaitFor(milliseconds(60000))) {
  }
  StopSlowly(reporter);
  return 0;
}

}  // namespace sendrald
