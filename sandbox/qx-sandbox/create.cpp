// qx-sandbox create DIR: lays out a runtime installation, a server
// installation, the stand-in tools and the registry values the programs read.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/files.h"
#include "platform/net.h"
#include "platform/registry.h"
#include "product/rkadminapi/handshake/manager.h"
#include "product/rkadminapi/store/authzdb.h"
#include "qxsetup/keys.h"
#include "sandbox/lib/adminstore.h"
#include "sandbox/lib/computername.h"
#include "sandbox/qx-sandbox/command.h"

namespace fs = std::filesystem;

namespace {

struct Settings {
  fs::path dir;
  std::string registry = "ldap";
  bool multiDomain = false;
  std::string computerName;  // empty: the machine's own
  // Where the product keys go: the own view, or with --32bit-view the view a
  // 32-bit installer writes into (the other view of the 64-bit Windows build;
  // Linux has one view).
  platform::registry::View registryView = platform::registry::View::Native;
};

bool ParseSettings(const std::vector<std::string>& args, Settings* settings) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool hasValue = i + 1 < args.size();
    if (args[i] == "--registry" && hasValue) {
      settings->registry = args[++i];
    } else if (args[i] == "--computer-name" && hasValue) {
      settings->computerName = args[++i];
    } else if (args[i] == "--multi-domain") {
      settings->multiDomain = true;
    } else if (args[i] == "--32bit-view") {
      settings->registryView = platform::registry::View::Other;
    } else if (settings->dir.empty() && args[i].rfind("--", 0) != 0) {
      settings->dir = fs::u8path(args[i]);
    } else {
      return false;
    }
  }
  const auto& kind = settings->registry;
  return !settings->dir.empty() && (kind == "ldap" || kind == "active_directory" || kind == "merrow");
}

// The folder in the system's own form: backslashes where they are the
// separator, so the registry holds paths as an installer would write them.
// Paths cross into text as UTF-8 (u8path/u8string), whatever the code page.
std::string SystemForm(const fs::path& path) {
  fs::path copy = path;
  return copy.make_preferred().u8string();
}

bool MakeFolders(const fs::path& dir) {
  static const char* const kFolders[] = {"system",
                                         "runtime/bin",
                                         "runtime/sbin",
                                         "runtime/etc",
                                         "sendral/bin",
                                         "sendral/etc",
                                         "sendral/keytabs",
                                         "sendral/www/docs",
                                         "sendral/www/jct",
                                         "sendral/.configuredir",
                                         "sendral/log",
                                         "manager",
                                         "control",
                                         "logs",
                                         "temp"};
  std::error_code error;
  for (const char* folder : kFolders) {
    fs::create_directories(dir / folder, error);
    if (error) return false;
  }
  return true;
}

// The stand-ins are taken from qx-sandbox's own folder; a tool not built is
// left out.
bool CopyTools(const fs::path& dir) {
  struct Tool {
    const char* name;
    const char* folder;
  };
  static const Tool kTools[] = {{"rkconf.exe", "runtime/sbin"},
                                {"tlsprobe.exe", "runtime/sbin"},
                                {"LedraInit.exe", "runtime/sbin"},
                                {"tlsbind.exe", "runtime/bin"},
                                {"sendrald.exe", "sendral/bin"}};
  const fs::path self = fs::u8path(platform::files::SelfDirectory());
  std::error_code error;
  for (const Tool& tool : kTools) {
    if (!fs::exists(self / tool.name)) continue;
    fs::copy_file(self / tool.name, dir / tool.folder / tool.name, fs::copy_options::overwrite_existing, error);
    if (error) return false;
  }
  return true;
}

std::string RkConf(const Settings& settings, uint16_t port) {
  return "# Runtime configuration\n"
         "[rkrte]\n"
         "user-reg-type = " +
         settings.registry +
         "\n"
         "[manager]\n"
         "master-host = 127.0.0.1\n"
         "master-port = " +
         std::to_string(port) + "\n";
}

std::string LdapConf() {
  return "# LDAP settings of the runtime\n"
         "[ldap]\n"
         "enabled = yes\n"
         "host = ldap.corp.example\n"
         "port = 389\n"
         "ssl-port = 636\n"
         "max-search-size = 2048\n";
}

std::string ActiveDirConf(const Settings& settings) {
  return std::string(
             "# Active Directory settings of the runtime\n"
             "[tolp-ad]\n"
             "Multi-domain = ") +
         (settings.multiDomain ? "true" : "false") +
         "\n"
         "domain = dc=corp,dc=example\n";
}

// The management server's database as a fresh runtime installation over the
// chosen registry has it.
std::string AuthorizationDatabase(const Settings& settings) {
  rkadmin::authz::Registry registry;
  registry.kind = settings.registry;
  if (settings.registry == "active_directory") {
    registry.domain = "corp.example";
    registry.multiDomain = settings.multiDomain;
  }
  return rkadmin::authz::Serialize(rkadmin::authz::Fresh(registry));
}

// A server configuration template with a line for every key the
// configuration program rewrites, in the shapes it must cope with: indented,
// commented out, and an active "ssl-enabled =" line whose next line is kept.
std::string ServerTemplate() {
  return "# Sendral server configuration\n"
         "[server]\n"
         "server-name = placeholder\n"
         "http = yes\n"
         "http-port = 80\n"
         "https = yes\n"
         "https-port = 443\n"
         "server-root = placeholder/www\n"
         "   unix-pid-file = placeholder/log/sendrald.pid\n"
         "[logging]\n"
         "server-log = placeholder/log/msg__sendrald.log\n"
         "#agents-file = placeholder/www/log/agent.log\n"
         "referers-file = placeholder/www/log/referer.log\n"
         "requests-file = placeholder/www/log/request.log\n"
         "[rkrte]\n"
         "config-file = placeholder/etc/rk.conf\n"
         "[ldap]\n"
         "ldap-server-config = placeholder/etc/ldap.conf\n"
         "ssl-enabled = no\n"
         "ssl-keyfile = \n"
         "ssl-keyfile-dn = \n"
         "ssl-keyfile-pwd = \n"
         "ssl-port = 636\n"
         "[ssl]\n"
         "# ssl-enabled = yes\n"
         "ssl-keyfile = placeholder/keytabs/sendrald.kdb\n"
         "ssl-keyfile-stash = placeholder/keytabs/sendrald.sth\n"
         "[junction]\n"
         "sendral-cert-keyfile = placeholder/www/certs/rksrv.kdb\n"
         "sendral-cert-keyfile-stash = placeholder/www/certs/rksrv.sth\n"
         "[session]\n"
         "db-file = placeholder/db/sendrald.db\n"
         "[aznapi-configuration]\n"
         "auditlog = placeholder/log/msg__aznapi_sendrald.log\n"
         "[content]\n"
         "doc-root = placeholder/www/docs\n"
         "# 100% of requests are logged\n";
}

bool WriteFiles(const Settings& settings, uint16_t port) {
  const fs::path& dir = settings.dir;
  const auto write = [](const fs::path& path, const std::string& content) {
    return platform::files::WriteAtomically(path.u8string(), content, true);
  };
  return write(dir / "runtime/etc/rk.conf", RkConf(settings, port)) &&
         write(dir / "runtime/etc/ldap.conf", LdapConf()) &&
         write(dir / "runtime/etc/activedir.conf", ActiveDirConf(settings)) &&
         write(dir / "sendral/etc/sendrald.conf.template", ServerTemplate()) &&
         platform::files::WriteAtomically(rkadmin::authz::DatabasePath(dir.u8string()),
                                          AuthorizationDatabase(settings)) &&
         platform::files::WriteAtomically(rkadmin::manager::AddressFile(dir.u8string()),
                                          rkadmin::manager::AddressText({"127.0.0.1", port})) &&
         sandbox::MakeManagerSecret(dir.u8string());
}

bool WriteRegistry(const Settings& settings) {
  namespace reg = platform::registry;
  const std::string runtime = SystemForm(settings.dir / "runtime");
  const std::string server = SystemForm(settings.dir / "sendral");
  // A fresh installation: nothing of an earlier one (its installation state
  // above all) survives in either view, also where the registry is the
  // machine's own.
  for (const reg::View view : {reg::View::Native, reg::View::Other}) {
    reg::DeleteKeyTree(qx::kServerKey, view);
    reg::DeleteKeyTree(qx::kRuntimeKey, view);
  }
  const reg::View view = settings.registryView;
  bool ok = reg::CreateKey(qx::kRuntimeKey, view) == 0 && reg::CreateKey(qx::kServerKey, view) == 0 &&
            reg::WriteString(qx::kRuntimeKey, "Path", runtime, view) == 0 &&
            reg::WriteString(qx::kRuntimeKey, "Configured", "Yes", view) == 0 &&
            reg::WriteString(qx::kServerKey, "Path", server, view) == 0;
  if (ok && !settings.computerName.empty())
    ok = sandbox::SetComputerName(settings.dir.u8string(), settings.computerName);
  return ok;
}

// A port that was free a moment ago, for the stand-in management server.
uint16_t FreePort() {
  const auto listener = platform::net::Listener::Open("127.0.0.1", 0);
  return listener ? listener->Port() : 0;
}

int Create(const std::vector<std::string>& args) {
  Settings settings;
  if (!ParseSettings(args, &settings)) {
    std::fprintf(stderr,
                 "usage: qx-sandbox create DIR [--registry ldap|active_directory|merrow] "
                 "[--multi-domain] [--computer-name NAME] [--32bit-view]\n");
    return 2;
  }
  settings.dir = fs::absolute(settings.dir).lexically_normal();
  if (!settings.dir.has_filename()) settings.dir = settings.dir.parent_path();
  const std::string systemRoot = SystemForm(settings.dir / "system");
  // The registry of this process is the sandbox's own (ignored where the
  // machine's registry is used).
  platform::env::Set("QX_SYSTEM_ROOT", systemRoot);
  const uint16_t port = FreePort();
  const char* failed = !MakeFolders(settings.dir)    ? "folders"
                       : !CopyTools(settings.dir)    ? "tools"
                       : port == 0                   ? "free port"
                       : !WriteFiles(settings, port) ? "configuration files"
                       : !WriteRegistry(settings)    ? "registry"
                                                     : nullptr;
  if (failed != nullptr) {
    std::fprintf(stderr, "qx-sandbox create: cannot write the %s of %s\n", failed, SystemForm(settings.dir).c_str());
    return 1;
  }
  std::printf("QX_SANDBOX=%s\n", SystemForm(settings.dir).c_str());
  std::printf("QX_SYSTEM_ROOT=%s\n", systemRoot.c_str());
  std::printf("TEMP=%s\n", SystemForm(settings.dir / "temp").c_str());
  return 0;
}

}  // namespace

QX_SANDBOX_COMMAND("create",
                   "create DIR [--registry ldap|active_directory|merrow] [--multi-domain] [--computer-name NAME] "
                   "[--32bit-view]",
                   Create);
