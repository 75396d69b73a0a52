// Writes values into the emulated registry from a separate process, for the
// tests of concurrent, interrupted and refused writers.
//   qx-hive-writer KEY PREFIX COUNT   writes PREFIX0..PREFIX<COUNT-1>
// Exit status: 0 when every write succeeded, else the first write's error
// code (capped at 255).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/registry.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: qx-hive-writer KEY PREFIX COUNT\n");
    return 255;
  }
  const std::string key = argv[1];
  const std::string prefix = argv[2];
  const int count = std::atoi(argv[3]);
  for (int i = 0; i < count; ++i) {
    const std::string name = prefix + std::to_string(i);
    const uint32_t error = platform::registry::WriteString(key, name, "value of " + name);
    if (error != 0) return error > 255 ? 255 : static_cast<int>(error);
  }
  return 0;
}
