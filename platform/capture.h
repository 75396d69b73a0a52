// Running a program and collecting what it writes: for tests, the demo and
// benchmarks, which drive the programs as an operator would.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::capture {

struct Output {
  uint32_t exitCode = 0;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Starts the command line (Windows rules, as platform::process) with
// `input` on its standard input and no terminal, waits for it and returns
// what it wrote. Empty optional when it cannot be started.
std::optional<Output> Run(const std::string& commandLine, const std::string& input = std::string());

// The same on a new pseudo-terminal that becomes the child's controlling
// terminal: `input` is typed on it; everything shown on the terminal comes
// back in `out`. Empty optional where the platform has no pseudo-terminals.
std::optional<Output> RunInTerminal(const std::string& commandLine, const std::string& input);

}  // namespace platform::capture
