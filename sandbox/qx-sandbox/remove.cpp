// qx-sandbox remove DIR: gives the machine back what create DIR changed in
// its registry: the computer name it had before, and no product keys in
// either view. The folder itself is left to the caller.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/registry.h"
#include "qxsetup/keys.h"
#include "sandbox/lib/computername.h"
#include "sandbox/qx-sandbox/command.h"

namespace {

namespace fs = std::filesystem;

int Remove(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: qx-sandbox remove DIR\n");
    return 2;
  }
  const fs::path dir = fs::absolute(fs::u8path(args[0])).lexically_normal();
  // The registry of this process is the sandbox's own, as for create.
  platform::env::Set("QX_SYSTEM_ROOT", (dir / "system").make_preferred().u8string());
  namespace reg = platform::registry;
  for (const reg::View view : {reg::View::Native, reg::View::Other}) {
    reg::DeleteKeyTree(qx::kServerKey, view);
    reg::DeleteKeyTree(qx::kRuntimeKey, view);
  }
  if (!sandbox::RestoreComputerName(dir.u8string())) {
    std::fprintf(stderr, "qx-sandbox remove: cannot give back the computer name kept in %s\n", args[0].c_str());
    return 1;
  }
  return 0;
}

}  // namespace

QX_SANDBOX_COMMAND("remove", "remove DIR   (the machine's computer name and product keys as before create)", Remove);
