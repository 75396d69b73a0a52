#include "qxsetup/program_entry.h"

#include "mfcmisc/cliParmParser.h"
#include "platform/process.h"
#include "qxsetup/productlibs.h"

int RunProgram(int argc, char** argv, const std::vector<std::string>& passwordOptions,
               const std::function<int(int argc, char** argv)>& run) {
  std::vector<std::string> args = platform::process::ProgramArguments(argc, argv);
  platform::process::HideArguments(argc, argv, cliValuePositions(args, passwordOptions));
  if (!CheckProductLibraries()) return 2;
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  return run(static_cast<int>(args.size()), pointers.data());
}
