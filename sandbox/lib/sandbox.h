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

// Appends the given arguments (a tool's argv[1..], passwords already masked)
// to logs/<tool>.log, one per line, then "--".
void LogArgumentList(const std::string& tool, const std::vector<std::string>& args);

// argv[1..] as strings.
std::vector<std::string> Arguments(int argc, char** argv);

// The arguments with the value after each of the named options replaced by
// "******", for logging a run whose command line carries passwords.
std::vector<std::string> MaskOptionValues(std::vector<std::string> args, const std::vector<std::string>& options);

// The arguments of every logged run of the tool, oldest first.
std::vector<std::vector<std::string>> LoggedRuns(const std::string& root, const std::string& tool);

}  // namespace sandbox

namespace sandbox {

// The state of a service as a word: "running", "stopped", "pending",
// "absent" (not registered), "unknown" (its state cannot be read) or
// "no manager" (the service manager refused).
std::string ServiceState(const std::wstring& name);

}  // namespace sandbox
