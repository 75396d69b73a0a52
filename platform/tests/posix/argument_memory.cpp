/*
 * Gives the process's own command line as Linux keeps it, one string with its NUL separators
 * turned into spaces.
 */
#include "platform/tests/argument_memory.h"

#include <algorithm>

#include "platform/files.h"

namespace platform::testonly {

std::vector<std::string> VisibleArguments(int, char**) {
  std::string line = files::ReadAll("/proc/self/cmdline").value_or("(unreadable)");
  std::replace(line.begin(), line.end(), '\0', ' ');
  return {line};
}

}  // namespace platform::testonly
