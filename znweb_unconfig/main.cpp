#include <string>
#include <vector>

#include "mfcmisc/cliParmParser.h"
#include "platform/process.h"
#include "qxsetup/productlibs.h"
#include "znweb_unconfig/UnconfigTool.h"

int main(int argc, char** argv) {
  // The arguments as the system holds them, in UTF-8: a password or path is
  // never mapped to a look-alike of the ANSI code page.
  std::vector<std::string> args = platform::process::ProgramArguments(argc, argv);
  // Copied: the passwords leave the argument list that other users can see.
  platform::process::HideArguments(argc, argv, cliValuePositions(args, {"m"}));
  // Before anything else calls into the product's libraries: a library that
  // cannot serve this program stops it here, with nothing changed.
  if (!CheckProductLibraries()) return 2;
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  UnconfigTool tool;
  tool.run(static_cast<int>(args.size()), pointers.data());
  return tool.exitStatus();
}
