#include "znweb_config/ConfigTool.h"

int main(int argc, char** argv) {
  ConfigTool tool;
  tool.run(argc, argv);
  return tool.exitStatus();
}
