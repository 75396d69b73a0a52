/*
 * Returns the process's command line in three forms: the system's wide text narrowed, its ANSI
 * text, and argv joined with spaces.
 */
#include "platform/tests/argument_memory.h"

#include <windows.h>

#include "platform/win32/text.h"

namespace platform::testonly {

std::vector<std::string> VisibleArguments(int argc, char** argv) {
  std::string runtime;
  for (int i = 0; i < argc; ++i) runtime += std::string(i == 0 ? "" : " ") + argv[i];
  return {win32::Narrow(GetCommandLineW()).value_or("(no exact form)"), GetCommandLineA(), runtime};
}

}  // namespace platform::testonly
