// The child of platform::capture, started and awaited the same way on both
// systems; only where its standard streams lead is each system's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/process.h"

namespace platform::capture::detail {

// Starts the command line with the given native handles as its standard
// streams and no terminal; empty optional when it cannot be started.
std::optional<process::Process> StartWithStreams(const std::string& commandLine, intptr_t in, intptr_t out,
                                                 intptr_t err);

// Waits as long as the child runs; its exit code (1 when waiting failed).
uint32_t WaitForExitCode(process::Process& child);

}  // namespace platform::capture::detail
