// Stand-in for the runtime's configuration tool "rkconf.exe":
//   rkconf.exe -f FILE setentry STANZA ENTRY VALUE
// sets the entry in the stanza file in place. control/rkconf.exe.ctl:
// "exit=N" answers N and does nothing; "exit.<entry>=N" does so for one entry.
// The server's configuration file and the runtime's LDAP configuration file
// take only the stanzas and entries they have (sandbox/README.md).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "sandbox/lib/sandbox.h"
#include "sandbox/lib/stanzaedit.h"

namespace {

constexpr const char* kTool = "rkconf.exe";

struct Request {
  std::string file, stanza, entry, value;
};

std::optional<Request> Parse(const std::vector<std::string>& args) {
  if (args.size() != 6 || args[0] != "-f" || args[2] != "setentry") return std::nullopt;
  return Request{args[1], args[3], args[4], args[5]};
}

struct Stanza {
  const char* name;
  std::vector<const char*> entries;
};

// The stanzas and entries the server's configuration file can have: those
// of its template, and the LDAP client's key file password, which only the
// configuration sets.
const std::vector<Stanza>& ServerFile() {
  static const std::vector<Stanza> stanzas = {
      {"server", {"server-name", "http", "http-port", "https", "https-port", "server-root", "unix-pid-file"}},
      {"logging", {"server-log", "agents-file", "referers-file", "requests-file"}},
      {"rkrte", {"config-file"}},
      {"ldap", {"ldap-server-config", "ssl-enabled", "ssl-keyfile", "ssl-keyfile-dn", "ssl-keyfile-pwd", "ssl-port"}},
      {"ssl", {"ssl-enabled", "ssl-keyfile", "ssl-keyfile-stash"}},
      {"junction", {"sendral-cert-keyfile", "sendral-cert-keyfile-stash"}},
      {"session", {"db-file"}},
      {"aznapi-configuration", {"auditlog"}},
      {"content", {"doc-root"}},
  };
  return stanzas;
}

// The runtime's LDAP client configuration.
const std::vector<Stanza>& LdapFile() {
  static const std::vector<Stanza> stanzas = {
      {"ldap", {"enabled", "host", "port", "ssl-port", "max-search-size"}},
  };
  return stanzas;
}

// The file's stanzas by its name (letter case aside, as Windows names
// compare); other files are taken as they come.
const std::vector<Stanza>* KnownStanzas(const std::string& file) {
  const auto slash = file.find_last_of("/\\");
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (name == "sendrald.conf") return &ServerFile();
  if (name == "ldap.conf") return &LdapFile();
  return nullptr;
}

// Whether the entry is one the file can hold: a stanza name and an entry
// name that read back as such, a value on one line, and in a known file a
// stanza and entry of its own.
bool CanHold(const Request& request) {
  const bool wellFormed = !request.stanza.empty() && request.stanza.find_first_of("[]\r\n") == std::string::npos &&
                          !request.entry.empty() && request.entry.find_first_of("=#[] \t\r\n") == std::string::npos &&
                          request.value.find_first_of("\r\n") == std::string::npos;
  if (!wellFormed) return false;
  const std::vector<Stanza>* stanzas = KnownStanzas(request.file);
  if (stanzas == nullptr) return true;
  for (const Stanza& stanza : *stanzas) {
    if (request.stanza != stanza.name) continue;
    for (const char* entry : stanza.entries) {
      if (request.entry == entry) return true;
    }
  }
  return false;
}

// The key file password is the one secret this tool is handed.
void LogRun(const std::vector<std::string>& args) {
  auto logged = args;
  if (logged.size() == 6 && logged[4] == "ssl-keyfile-pwd") logged[5] = "******";
  sandbox::LogArgumentList(kTool, logged);
}

// Like the product's tool, it leaves no lock file beside the stanza file: the
// setup programs run it one entry at a time.
int SetEntry(const Request& request) {
  const std::optional<std::string> content = platform::files::ReadAll(request.file);
  if (!content || !platform::files::WriteAtomically(
                      request.file, sandbox::SetStanzaEntry(*content, request.stanza, request.entry, request.value))) {
    std::fprintf(stderr, "rkconf.exe: cannot update %s\n", request.file.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = sandbox::Arguments(argc, argv);
  LogRun(args);
  if (const auto code = sandbox::ControlExitCode(kTool, "exit")) return *code;
  const auto request = Parse(args);
  if (!request) {
    std::fprintf(stderr, "usage: rkconf.exe -f FILE setentry STANZA ENTRY VALUE\n");
    return 2;
  }
  if (!CanHold(*request)) {
    std::fprintf(stderr, "rkconf.exe: %s cannot hold the entry %s of stanza [%s]\n", request->file.c_str(),
                 request->entry.c_str(), request->stanza.c_str());
    return 2;
  }
  if (const auto code = sandbox::ControlExitCode(kTool, "exit." + request->entry)) return *code;
  return SetEntry(*request);
}
