// The computer name a sandbox gives the machine, and the one it gives back.
// On Windows the sandbox's registry is the machine's own: a name it set would
// rename the computer at its next restart, so the name found before is kept
// beside the sandbox and written back when the sandbox is removed.
#pragma once

#include <string>

namespace sandbox {

// Keeps the machine's computer name (or that there was none) in DIR, unless
// DIR already keeps one from an earlier create, then sets `name`.
bool SetComputerName(const std::string& dir, const std::string& name);

// Writes back the computer name kept in DIR (removing the value when there
// was none) and forgets it. True when nothing was kept.
bool RestoreComputerName(const std::string& dir);

}  // namespace sandbox
