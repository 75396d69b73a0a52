// qx-sandbox: lays out and runs the stand-in product installation used by the
// tests and the demo. Each command registers itself (command.h).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sandbox/qx-sandbox/command.h"

namespace sandbox {

namespace {
std::vector<Command>& Commands() {
  static std::vector<Command> commands;
  return commands;
}

int Usage() {
  std::fprintf(stderr, "usage:\n");
  for (const auto& command : Commands()) std::fprintf(stderr, "  qx-sandbox %s\n", command.usage);
  return 2;
}
}  // namespace

bool RegisterCommand(const Command& command) {
  Commands().push_back(command);
  return true;
}

}  // namespace sandbox

int main(int argc, char** argv) {
  if (argc < 2) return sandbox::Usage();
  for (const auto& command : sandbox::Commands()) {
    if (std::strcmp(command.name, argv[1]) == 0) return command.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  return sandbox::Usage();
}
