#include "qxsetup/program_entry.h"
#include "znweb_config/ConfigTool.h"

int main(int argc, char** argv) {
  return RunProgram(argc, argv, {"m", "W"}, [](int count, char** args) {
    ConfigTool tool;
    tool.run(count, args);
    return tool.exitStatus();
  });
}
