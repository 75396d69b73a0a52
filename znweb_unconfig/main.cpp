#include "qxsetup/program_entry.h"
#include "znweb_unconfig/UnconfigTool.h"

int main(int argc, char** argv) {
  return RunProgram(argc, argv, {"m"}, [](int count, char** args) {
    UnconfigTool tool;
    tool.run(count, args);
    return tool.exitStatus();
  });
}
