// Hides the values of its "-m" options as the setup programs do, then prints
// what others can see of its arguments, one text a line, and its arguments as
// the system splits them again (for the hiding test).
#include <cstdio>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/tests/argument_memory.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = platform::process::ProgramArguments(argc, argv);
  std::vector<int> values;
  for (std::size_t i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == "-m") values.push_back(static_cast<int>(i + 1));
  }
  platform::process::HideArguments(argc, argv, values);
  for (const std::string& seen : platform::testonly::VisibleArguments(argc, argv))
    std::printf("seen: %s\n", seen.c_str());
  for (const std::string& arg : platform::process::ProgramArguments(argc, argv)) std::printf("arg: %s\n", arg.c_str());
  return 0;
}
