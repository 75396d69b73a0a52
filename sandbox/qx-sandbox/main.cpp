// qx-sandbox: lays out and runs the stand-in product installation used by the
// tests and the demo. Each command registers itself (command.h).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/process.h"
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
  const std::vector<std::string> args = platform::process::ProgramArguments(argc, argv);
  if (args.size() < 2) return sandbox::Usage();
  for (const auto& command : sandbox::Commands()) {
    if (args[1] == command.name) return command.run(std::vector<std::string>(args.begin() + 2, args.end()));
  }
  return sandbox::Usage();
}
