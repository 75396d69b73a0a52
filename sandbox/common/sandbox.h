// What every stand-in tool of the sandbox shares: finding the sandbox, its
// control file and its argument log (see sandbox/README.md).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sandbox {

// The sandbox folder (native form): QX_SANDBOX, else two levels above the
// running executable's folder.
std::string Root();

// Path of a file below the sandbox: Path("manager/authz.db").
std::string Path(const std::string& relative);

// The value of `key` in control/<tool>.ctl, or an empty optional.
std::optional<std::string> Control(const std::string& tool, const std::string& key);

// Control(tool, key) read as an exit code.
std::optional<int> ControlExitCode(const std::string& tool, const std::string& key);

// Appends the arguments (argv[1..]) to logs/<tool>.log, one per line, then "--".
void LogArguments(const std::string& tool, int argc, char** argv);

// The arguments of every logged run of the tool, oldest first.
std::vector<std::vector<std::string>> LoggedRuns(const std::string& root, const std::string& tool);

}  // namespace sandbox
