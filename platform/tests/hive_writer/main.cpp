// Writes into the emulated registry from a separate process, for the tests
// of concurrent, interrupted and refused writers and of the hive's import
// into Wine.
//   qx-hive-writer KEY PREFIX COUNT       writes PREFIX0..PREFIX<COUNT-1>
//   qx-hive-writer --create KEY           creates the key
//   qx-hive-writer --set KEY NAME TEXT    writes one string value
//   qx-hive-writer --dword KEY NAME N     writes one DWORD value
// Exit status: 0 when every write succeeded, else the first failing write's
// error code (capped at 255).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/registry.h"

namespace {

int ExitCode(uint32_t error) { return error > 255 ? 255 : static_cast<int>(error); }

int WriteMany(const std::string& key, const std::string& prefix, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string name = prefix + std::to_string(i);
    const uint32_t error =
        platform::registry::WriteString(key, name, "value of " + name, platform::registry::View::Native);
    if (error != 0) return ExitCode(error);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--create" && argc == 3) {
    return ExitCode(platform::registry::CreateKey(argv[2], platform::registry::View::Native));
  }
  if (mode == "--set" && argc == 5) {
    return ExitCode(platform::registry::WriteString(argv[2], argv[3], argv[4], platform::registry::View::Native));
  }
  if (mode == "--dword" && argc == 5) {
    return ExitCode(platform::registry::WriteDword(argv[2], argv[3], static_cast<uint32_t>(std::atoll(argv[4])),
                                                   platform::registry::View::Native));
  }
  if (argc == 4 && mode.rfind("--", 0) != 0) return WriteMany(argv[1], argv[2], std::atoi(argv[3]));
  std::fprintf(stderr,
               "usage: qx-hive-writer KEY PREFIX COUNT | --create KEY | --set KEY NAME TEXT | --dword KEY NAME N\n");
  return 255;
}
