#include "znweb_config/ConfigTool.h"

void ConfigTool::run(int /*argc*/, char** /*argv*/) { exitStatus_ = 2; }
