/*
 * Finds the sandbox folder and, below it, reads the tools' control files and keeps their argument
 * logs. Path calls Root afresh each time, so nothing is cached between calls. LogArgumentList
 * writes a run as one block closed by "--", and LoggedRuns splits the log at those lines again.
 * ServiceState stands apart and asks the service manager.
 */
#include "sandbox/lib/sandbox.h"

#include <cstdlib>
#include <sstream>

#include "platform/env.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/service.h"

namespace sandbox {

std::string Root() {
  const std::optional<std::string> env = platform::env::Get("QX_SANDBOX");
  if (env) return platform::files::NativePath(*env);
  std::string dir = platform::files::SelfDirectory();
  // Cuts one folder per round: "C:/box/bin/tools" becomes "C:/box/bin", then "C:/box". It stops
  // early when no separator is left.
  for (int up = 0; up < 2; ++up) {
    const auto slash = dir.find_last_of("/\\");
    if (slash == std::string::npos) break;
    dir.erase(slash);
  }
  return dir;
}

std::string Path(const std::string& relative) { return Root() + "/" + relative; }

std::optional<std::string> Control(const std::string& tool, const std::string& key) {
  const auto content = platform::files::ReadAll(Path("control/" + tool + ".ctl"));
  if (!content) return std::nullopt;
  std::istringstream lines(*content);
  std::string line;
  while (std::getline(lines, line)) {
    // getline leaves the carriage return of a Windows line ending, which would otherwise become
    // part of the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto eq = line.find('=');
    // The key must equal all the text before the first "=", spaces included. Later "=" signs stay
    // in the value, and the first matching line wins.
    if (eq != std::string::npos && line.compare(0, eq, key) == 0 && eq == key.size()) return line.substr(eq + 1);
  }
  return std::nullopt;
}

std::optional<int> ControlExitCode(const std::string& tool, const std::string& key) {
  const auto value = Control(tool, key);
  // An empty value counts as no forced code, since atoi would turn it into 0, a success.
  if (!value || value->empty()) return std::nullopt;
  return std::atoi(value->c_str());
}

void LogArguments(const std::string& tool, int argc, char** argv) { LogArgumentList(tool, Arguments(argc, argv)); }

std::vector<std::string> Arguments(int argc, char** argv) {
  std::vector<std::string> args = platform::process::ProgramArguments(argc, argv);
  if (!args.empty()) args.erase(args.begin());
  return args;
}

std::vector<std::string> MaskOptionValues(std::vector<std::string> args, const std::vector<std::string>& options) {
  // Stops one short of the end, because an option given last has no value after it to mask.
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    for (const auto& option : options) {
      if (args[i] == option) args[i + 1] = "******";
    }
  }
  return args;
}

void LogArgumentList(const std::string& tool, const std::vector<std::string>& args) {
  // Built in full first and appended in one locked update, so runs logged at the same time do not
  // mix their lines.
  std::string record;
  for (const auto& arg : args) record += arg + "\n";
  record += "--\n";
  platform::files::UpdateLocked(Path("logs/" + tool + ".log"),
                                [&](const std::optional<std::string>& old) -> std::optional<std::string> {
                                  return old.value_or(std::string()) + record;
                                });
}

std::vector<std::vector<std::string>> LoggedRuns(const std::string& root, const std::string& tool) {
  std::vector<std::vector<std::string>> runs;
  const auto content = platform::files::ReadAll(root + "/logs/" + tool + ".log");
  if (!content) return runs;
  std::istringstream lines(*content);
  std::vector<std::string> current;
  std::string line;
  while (std::getline(lines, line)) {
    // Only the closing line stores a run, so lines after the last "--" are left out.
    if (line == "--") {
      runs.push_back(current);
      current.clear();
    } else {
      current.push_back(line);
    }
  }
  return runs;
}

}  // namespace sandbox

namespace sandbox {

// Asks for manager, service and status in turn, each with its own word on failure, so the word
// also tells how far the query got.
std::string ServiceState(const std::wstring& name) {
  uint32_t error = 0;
  auto manager = platform::service::Manager::Open(&error);
  if (!manager) return "no manager";
  auto service = manager->OpenExisting(name, &error);
  if (!service) return "absent";
  platform::service::Status status;
  if (service->QueryStatus(&status) != 0) return "unknown";
  switch (status.state) {
    case platform::service::State::Running:
      return "running";
    case platform::service::State::Stopped:
      return "stopped";
    default:
      return "pending";
  }
}

}  // namespace sandbox
