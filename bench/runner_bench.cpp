// Runs ten quick tools through RunCommand and the same ten started and
// waited for directly, interleaved, and prints how long each way took. The
// last line, "ratio R", is the first time over the second: the runner's
// waiting costs nothing when R stays near 1.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/env.h"
#include "platform/files.h"
#include "platform/process.h"
#include "qxsetup/cmdline.h"
#include "qxsetup/runcmd.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTools = 10;
constexpr int kRepeats = 5;

double Seconds(Clock::duration elapsed) { return std::chrono::duration<double>(elapsed).count(); }

bool ThroughRunner(const qx::CommandLine& command, Clock::duration* total) {
  const auto start = Clock::now();
  unsigned long exitCode = 1;
  const bool ok = RunCommand(command, &exitCode) == 1 && exitCode == 0;
  *total += Clock::now() - start;
  return ok;
}

bool Directly(const std::string& line, Clock::duration* total) {
  const auto start = Clock::now();
  auto process = platform::process::Process::Start(line);
  bool ok = process.has_value();
  while (ok && process->Wait(std::chrono::hours(1)) == platform::process::WaitResult::Running) {
  }
  ok = ok && process->ExitCode() == 0u;
  *total += Clock::now() - start;
  return ok;
}

// Verbose mode would show a box per tool: the run gets a TEMP of its own
// without the marker.
void QuietTemp() {
  const auto temp = std::filesystem::temp_directory_path() / "qx-bench-runner";
  std::filesystem::create_directories(temp);
  std::filesystem::remove(temp / "qx_verbose");
  platform::env::Set("TEMP", temp.string());
}

}  // namespace

int main() {
  QuietTemp();
  const qx::CommandLine command =
      qx::BuildCommandLine("\"%s/qxtest-exit.exe\" 0", {{platform::files::SelfDirectory()}});
  const std::string& line = command.line;
  Clock::duration runner{}, direct{};
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    for (int tool = 0; tool < kTools; ++tool) {
      if (!ThroughRunner(command, &runner) || !Directly(line, &direct)) {
        std::fprintf(stderr, "cannot run %s\n", line.c_str());
        return 1;
      }
    }
  }
  const int runs = kTools * kRepeats;
  std::printf("tools: %d quick tools, %d times each way (waiting round %lld ms)\n", kTools, kRepeats,
              static_cast<long long>(RunCommandRound().count()));
  std::printf("RunCommand: %.3f s in all, %.2f ms per tool\n", Seconds(runner), 1000 * Seconds(runner) / runs);
  std::printf("direct:     %.3f s in all, %.2f ms per tool\n", Seconds(direct), 1000 * Seconds(direct) / runs);
  std::printf("ratio %.2f\n", Seconds(runner) / Seconds(direct));
  return 0;
}
