// How a Linux child is found and how its end becomes an exit code, shared by
// every way the platform layer starts one (platform::process, and the
// pseudo-terminal of platform::capture).
#pragma once

#include <cstdint>
#include <string>

namespace platform::posix {

// The program the first token of a command line names. Like Windows, a name
// without a folder is looked up along PATH, and ".exe" is tried when the name
// has no extension.
std::string ResolveProgram(const std::string& token);

// The exit code of a child from its wait status; a child ended by a signal
// gives 128 + the signal number.
uint32_t ExitCodeOf(int status);

}  // namespace platform::posix
