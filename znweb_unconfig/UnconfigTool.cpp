#include "znweb_unconfig/UnconfigTool.h"

void UnconfigTool::run(int /*argc*/, char** /*argv*/) {}
