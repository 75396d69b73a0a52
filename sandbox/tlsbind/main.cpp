// Stand-in for the runtime's SSL configuration tool "tlsbind.exe":
//   tlsbind.exe -config -f CONF -d DIR -n LABEL ... creates DIR/sendrald.kdb
//   and DIR/sendrald.sth and registers the server's identity LABEL with the
//   management server;
//   tlsbind.exe -unconfig -f CONF -n LABEL ... removes them from the keytabs
//   folder of the server installation CONF belongs to (CONF/../../keytabs)
//   and the server's identity from the management server.
// control/tlsbind.exe.ctl "exit=N" answers N and does nothing;
// "sleep_ms=N" hangs for N milliseconds first (its process id written to
// logs/tlsbind.exe.pid once it sleeps), as a tool that an installer gives up
// on.
// The key database password of every -config run is kept for the tests in
// logs/tlsbind.exe.stash (see sandbox/README.md).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "sandbox/lib/adminstore.h"
#include "sandbox/lib/sandbox.h"

namespace {

constexpr const char* kTool = "tlsbind.exe";

std::optional<std::string> OptionValue(const std::vector<std::string>& args, const std::string& option) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == option) return args[i + 1];
  }
  return std::nullopt;
}

bool Has(const std::vector<std::string>& args, const std::string& flag) {
  for (const auto& arg : args) {
    if (arg == flag) return true;
  }
  return false;
}

std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The stand-in database holds no key and no password, only a note of what
// it stands for.
int Configure(const std::vector<std::string>& args) {
  const auto dir = OptionValue(args, "-d");
  const auto label = OptionValue(args, "-n");
  if (!dir || !label || !OptionValue(args, "-f")) return 2;
  if (platform::files::CreateDirectories(*dir) != 0) return 1;
  const bool written =
      platform::files::WriteAtomically(*dir + "/sendrald.kdb", "stand-in key database " + *label + "\n") &&
      platform::files::WriteAtomically(*dir + "/sendrald.sth", "stand-in stash\n");
  return written && sandbox::SetServerIdentity(sandbox::Root(), *label, true) ? 0 : 1;
}

// The tests look for the generated key database password in every output
// and file; the argument log masks it, so the value is kept here, one line a
// run, also when a control file makes the run fail. On Linux the file is the
// running user's alone, like every new file the sandbox writes; on Windows
// it takes the access the sandbox's folder gives.
void KeepStashPassword(const std::vector<std::string>& args) {
  const auto password = OptionValue(args, "-S");
  if (!Has(args, "-config") || !password) return;
  platform::files::UpdateLocked(sandbox::Path("logs/tlsbind.exe.stash"),
                                [&](const std::optional<std::string>& old) -> std::optional<std::string> {
                                  return old.value_or(std::string()) + *password + "\n";
                                });
}

int Unconfigure(const std::vector<std::string>& args) {
  const auto conf = OptionValue(args, "-f");
  const auto label = OptionValue(args, "-n");
  if (!conf || !label) return 2;
  const std::string keytabs = ParentOf(ParentOf(*conf)) + "/keytabs";
  platform::files::DeleteFile(keytabs + "/sendrald.kdb");
  platform::files::DeleteFile(keytabs + "/sendrald.sth");
  return sandbox::SetServerIdentity(sandbox::Root(), *label, false) ? 0 : 1;
}

// A hanging tool: it tells the tests which process hangs, then sleeps.
void SleepWhenAsked() {
  const std::optional<std::string> asked = sandbox::Control(kTool, "sleep_ms");
  const long ms = asked ? std::strtol(asked->c_str(), nullptr, 10) : 0;
  if (ms <= 0) return;
  const std::string pid = std::to_string(platform::process::CurrentProcessId()) + "\n";
  if (!platform::files::WriteAtomically(sandbox::Path("logs/tlsbind.exe.pid"), pid)) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = sandbox::Arguments(argc, argv);
  sandbox::LogArgumentList(kTool, sandbox::MaskOptionValues(args, {"-P", "-S"}));
  KeepStashPassword(args);
  SleepWhenAsked();
  if (const auto code = sandbox::ControlExitCode(kTool, "exit")) return *code;
  if (Has(args, "-config")) return Configure(args);
  if (Has(args, "-unconfig")) return Unconfigure(args);
  std::fprintf(stderr, "usage: tlsbind.exe -config -f CONF -d DIR ... | -unconfig -f CONF ...\n");
  return 2;
}
