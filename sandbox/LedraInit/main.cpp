// Stand-in for the runtime's single sign-on tool "LedraInit.exe": -U registers
// the daemon named by -n in the sandbox's store, -D removes it. Both check the
// administrator DN (-u) and password (-p) against the sandbox's administrator
// store. control/LedraInit.exe.ctl "exit=N" makes it answer N and do nothing.
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/LedraInit/ledraargs.h"
#include "sandbox/LedraInit/ledrastore.h"
#include "sandbox/lib/adminstore.h"
#include "sandbox/lib/sandbox.h"

namespace {

constexpr const char* kTool = "LedraInit.exe";
constexpr const char* kStore = "manager/ledra.db";

bool IsPortNumber(const std::string& text) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const long port = std::strtol(text.c_str(), nullptr, 10);
  return port > 0 && port <= 65535;
}

// The -e DN must name the security authority the daemon belongs to.
bool HasSuffix(const std::string& entryDn) {
  constexpr std::string_view kAuthority = ",secAuthority=";
  const std::size_t at = entryDn.find(kAuthority);
  return at != std::string::npos && at + kAuthority.size() < entryDn.size();
}

int Run(const ledra::Arguments& args) {
  if (!IsPortNumber(args.Value('P'))) return ledra::kNoLdapConnection;
  if (!sandbox::VerifyAdministrator(sandbox::Root(), args.Value('u'), args.Value('p'))) {
    return ledra::kNotAuthorized;
  }
  const std::string store = sandbox::Path(kStore);
  if (args.action == ledra::Action::Remove) return ledra::RemoveDaemon(store, args.Value('n'));
  if (!HasSuffix(args.Value('e'))) return ledra::kNoSuffix;
  return ledra::RegisterDaemon(store, args.Value('n'), args.Value('e'), /*createDatabase=*/args.HasFlag('c'));
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = sandbox::Arguments(argc, argv);
  sandbox::LogArgumentList(kTool, ledra::MaskedArguments(args));
  if (const std::optional<int> forced = sandbox::ControlExitCode(kTool, "exit")) return *forced;
  const std::optional<ledra::Arguments> parsed = ledra::ParseArguments(args);
  if (!parsed) return ledra::kInvalidParameters;
  return Run(*parsed);
}
