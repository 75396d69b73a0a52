#include "qxsetup/checkcell.h"

#include "qxsetup/cmdline.h"
#include "qxsetup/runcmd.h"

int CheckCell(const char* runtimeDir, const char* host, const char* port) {
  if (runtimeDir == nullptr || host == nullptr || port == nullptr) return 0;
  // The program path is quoted: a runtime folder holding a blank would
  // otherwise start a different program, or none.
  const auto command =
      qx::BuildCommandLine("\"%s/sbin/tlsprobe.exe\" -ping -h %s -p %s", {{runtimeDir}, {host}, {port}});
  unsigned long exitCode = 0;
  const int started = RunCommand(command, &exitCode);
  return started == 1 && exitCode == 0 ? 1 : 0;
}
