/*
 * Starts a child on three given stream handles with no terminal, then waits for it in rounds of
 * one hour until it no longer runs; an exit code that cannot be read counts as 1.
 */
#include "platform/common/capture_child.h"

#include <chrono>

namespace platform::capture::detail {

std::optional<process::Process> StartWithStreams(const std::string& commandLine, intptr_t in, intptr_t out,
                                                 intptr_t err) {
  process::StartOptions options;
  options.in = process::StreamHandle{in};
  options.out = process::StreamHandle{out};
  options.err = process::StreamHandle{err};
  options.withoutTerminal = true;
  return process::Process::Start(commandLine, options);
}

uint32_t WaitForExitCode(process::Process& child) {
  while (child.Wait(std::chrono::hours(1)) == process::WaitResult::Running) {
  }
  return child.ExitCode().value_or(1);
}

}  // namespace platform::capture::detail
