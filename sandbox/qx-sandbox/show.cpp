// qx-sandbox show DIR: what the programs changed on the machine, in a few
// readable lines: the installation state, the service, the server's
// configuration entries, the key database and the server's folders.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/registry.h"
#include "qxsetup/keys.h"
#include "sandbox/lib/sandbox.h"
#include "sandbox/qx-sandbox/command.h"

namespace {

// Shown from the registry view the programs use: the one holding the runtime
// key, the own view first.
std::string ConfiguredState() {
  const auto view = platform::registry::ViewHolding(qx::kRuntimeKey);
  auto raw = platform::registry::ReadValue(qx::kServerKey, "Configured", view);
  if (!raw) return "(absent)";
  while (!raw->empty() && raw->back() == '\0') raw->pop_back();
  return "\"" + *raw + "\"";
}

// The entries the configuration sets, as the server's file holds them.
void ShowEntries(const std::string& dir) {
  static const char* const kKeys[] = {"server-name", "http ",        "http-port",     "https ",
                                      "https-port",  "doc-root",     "server-root",   "ldap-server-config",
                                      "ssl-enabled", "ssl-keyfile ", "ssl-keyfile-dn"};
  const auto conf = platform::files::ReadAll(dir + "/sendral/etc/sendrald.conf");
  if (!conf) {
    std::printf("  sendrald.conf: (absent)\n");
    return;
  }
  std::istringstream lines(*conf);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (const char* key : kKeys) {
      if (line.rfind(key, 0) == 0) std::printf("  sendrald.conf: %s\n", line.c_str());
    }
  }
}

std::string Presence(const std::string& path) {
  if (platform::files::IsRegularFile(path)) return "present";
  if (platform::files::IsDirectory(path)) {
    const auto entries = platform::files::List(path + "/*");
    const size_t count = entries ? entries->size() : 0;
    // "." and ".." are listed too.
    return "folder with " + std::to_string(count >= 2 ? count - 2 : count) + " entries";
  }
  return "absent";
}

int Show(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: qx-sandbox show DIR\n");
    return 2;
  }
  const std::string& dir = args[0];
  std::printf("  Configured:    %s\n", ConfiguredState().c_str());
  std::printf("  service RKWeb: %s\n", sandbox::ServiceState(qx::kServiceName).c_str());
  ShowEntries(dir);
  std::printf("  key database:  %s\n", Presence(dir + "/sendral/keytabs/sendrald.kdb").c_str());
  std::printf("  .configuredir: %s\n", Presence(dir + "/sendral/.configuredir").c_str());
  std::printf("  www/jct:       %s\n", Presence(dir + "/sendral/www/jct").c_str());
  return 0;
}

}  // namespace

QX_SANDBOX_COMMAND("show", "show DIR", Show);
