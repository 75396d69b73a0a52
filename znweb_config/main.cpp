#include <string>
#include <vector>

#include "platform/process.h"
#include "znweb_config/ConfigTool.h"

int main(int argc, char** argv) {
  // The arguments as the system holds them, in UTF-8: a password or path is
  // never mapped to a look-alike of the ANSI code page.
  std::vector<std::string> args = platform::process::ProgramArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  ConfigTool tool;
  tool.run(static_cast<int>(args.size()), pointers.data());
  return tool.exitStatus();
}
