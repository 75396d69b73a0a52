#include "znweb_unconfig/UnconfigTool.h"

int main(int argc, char** argv) {
  UnconfigTool tool;
  tool.run(argc, argv);
  return tool.exitStatus();
}
