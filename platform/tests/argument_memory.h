// What other users can see of a running process's own arguments: for the
// test that the setup programs hide their passwords there.
#pragma once

#include <string>
#include <vector>

namespace platform::testonly {

// Linux: the process's /proc/self/cmdline, its words joined by blanks;
// Windows: the wide and the ANSI command line and the C runtime's argv
// joined by blanks, one text each.
std::vector<std::string> VisibleArguments(int argc, char** argv);

}  // namespace platform::testonly
