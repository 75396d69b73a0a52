// The configuration sequence: from the server's installation path to the
// running service. Each step either succeeds or ends the run with an exit
// status, after a message where the step reports its failure (the host-name
// step stops without one); the order is fixed.
#include "znweb_config/sequence.h"

#include "config/sdconfig.h"
#include "messages/catalog_text.h"
#include "messages/display.h"
#include "messages/format.h"
#include "messages/msgtable.h"
#include "platform/files.h"
#include "qxsetup/checkcell.h"
#include "qxsetup/cmdline.h"
#include "qxsetup/genpass.h"
#include "qxsetup/genwardendconf.h"
#include "qxsetup/heap_text.h"
#include "qxsetup/keys.h"
#include "qxsetup/qxinstall.h"
#include "qxsetup/qxweb_config.h"
#include "qxsetup/register.h"
#include "qxsetup/runcmd.h"
#include "qxsetup/runledrainit.h"
#include "qxsetup/runqxconf.h"
#include "qxsetup/servicecontrol.h"
#include "qxsetup/unfinished.h"
#include "qxsetup/values.h"

using qx::CatalogAtStop;

namespace {

constexpr const char* kAdminDn = "cn=SecurityMaster,secAuthority=Default";

const char* OrNull(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// The paths and names the sequence derives from the Windows registry.
struct Sequence {
  ConfigRunState& state;
  std::string installPath;
  std::string documentRoot;
  std::string hostName;
  std::string serverConfPath;
  std::string keyDirectory;
  unsigned long commandExitCode = 0;

  void Diagnostic(const char* text) const { ShowDiagnosticBox(state.verbose, text); }

  // The server's "Path" is needed by everything that follows; without it the
  // run stops before anything has changed.
  bool ReadInstallPath() {
    const auto path = qx::RegistryString(qx::kServerKey, "Path", state.registryView);
    if (!path) return false;
    installPath = qx::ForwardSlashes(*path);
    documentRoot = qx::ForwardSlashes(qx::Format("%s%s", path->c_str(), "\\www\\docs"));
    return true;
  }

  bool ReadHostName() {
    const auto name = qx::LowerCaseComputerName();
    if (!name) return false;
    hostName = *name;
    return true;
  }

  bool ManagerAnswers() const {
    const auto host = qx::StanzaValue(state.runtimeConfPath, "manager", "master-host");
    const auto port = qx::StanzaValue(state.runtimeConfPath, "manager", "master-port");
    return CheckCell(state.runtimePath.c_str(), OrNull(host), OrNull(port)) == 1;
  }

  // LDAP over SSL: the server's LDAP entries and the runtime's SSL port.
  // Every entry is tried and each failure reported; false when any failed,
  // a port command that cannot be started included.
  bool ConfigureLdapSsl() {
    const bool entriesSet = EnableLdapSsl(state.runtimePath.c_str(), serverConfPath.c_str(), OrNull(state.keyFile),
                                          OrNull(state.keyFileDn), OrNull(state.keyFilePassword)) == 0;
    const qx::CommandLine command =
        qx::BuildCommandLine("\"%s/sbin/rkconf.exe\" -f \"%s\" setentry ldap ssl-port \"%s\" ",
                             {{state.runtimePath}, {state.runtimeLdapConfPath}, {state.sslPort.value_or("")}});
    const int rc = RunCommand(command, &commandExitCode);
    if (rc == 1 && commandExitCode == 0) return entriesSet;
    // A tool that never ran has been reported by the runner, with the reason:
    // the command line names the step, without an exit code it never had.
    qx::PrintError("%s\n", command.masked.c_str());
    if (rc == 1) qx::PrintError("rkconf.exe rc= %d\n", rc);
    return false;
  }

  // The LDAP client's SSL entries: on with -Z (and not "no"), else off.
  bool ConfigureLdapClient() {
    if (state.ldapSsl) return ConfigureLdapSsl();
    return DisableLdapSsl(state.runtimePath.c_str(), serverConfPath.c_str()) == 0;
  }

  // A new key database protected by a fresh random password. A tool that
  // cannot be started fails like one that ends with a non-zero code.
  bool CreateKeyDatabase() {
    platform::files::DeleteFile(qx::Format("%s/sendrald.kdb", keyDirectory.c_str()));
    platform::files::DeleteFile(qx::Format("%s/sendrald.sth", keyDirectory.c_str()));
    const qx::unique_text serverPassword(GeneratePassword());
    if (!serverPassword) return ReportCertificateFailure();
    const qx::CommandLine command = qx::BuildCommandLine(
        "\"%s/bin/tlsbind.exe\" -config -f \"%s\" -d \"%s\" -n \"sendrald/%s\" -P \"%s\" -r 7234 -l yes -s local -S %s",
        {{state.runtimePath},
         {serverConfPath},
         {keyDirectory},
         {hostName},
         {state.adminPassword, true},
         {serverPassword.get(), true}});
    qx::PrintOutput("%s\n", command.masked.c_str());
    const int rc = RunCommand(command, &commandExitCode);
    if (rc != 1 || commandExitCode != 0) return ReportCertificateFailure();
    return true;
  }

  static bool ReportCertificateFailure() { return ReportConfigurationError("sendrald(tlsbind)"); }

  // Message 30 on standard error only, with what could not be configured.
  static bool ReportConfigurationError(const char* what) {
    qx::PrintError("%s\n", qx::Format(qx::CatalogText(MSG_ERROR_CONFIGURING), what).c_str());
    return false;
  }

  // The removal clears what an earlier run left; only the registration
  // counts.
  int RegisterSingleSignOn() const {
    const std::string daemon = qx::Format("sendrald/%s", hostName.c_str());
    const char* runtime = state.runtimePath.c_str();
    const char* password = state.adminPassword.c_str();
    if (state.ldapSsl) {
      LedraUnregisterSsl(runtime, OrNull(state.ldapHost), OrNull(state.sslPort), kAdminDn, password, daemon.c_str(),
                         OrNull(state.keyFile), OrNull(state.keyFilePassword), OrNull(state.keyFileDn));
      return LedraRegisterSsl(runtime, OrNull(state.ldapHost), OrNull(state.sslPort), kAdminDn, password,
                              daemon.c_str(), OrNull(state.keyFile), OrNull(state.keyFilePassword),
                              OrNull(state.keyFileDn));
    }
    LedraUnregister(runtime, OrNull(state.ldapHost), OrNull(state.ldapPort), kAdminDn, password, daemon.c_str());
    return LedraRegister(runtime, OrNull(state.ldapHost), OrNull(state.ldapPort), kAdminDn, password, daemon.c_str());
  }

  RunOutcome Run() {
    Diagnostic("checking install path");
    if (!ReadInstallPath()) {
      display_message(qx::CatalogText(MSG_NO_REGISTRY_INFO));
      return StopRun(2, CatalogAtStop::Close);
    }
    Diagnostic("checking hostname");
    if (!ReadHostName()) return StopRun(2, CatalogAtStop::Close);
    Diagnostic("checking authorization");
    Diagnostic("checking if qxmgrd is running");
    if (!ManagerAnswers()) {
      display_message(qx::CatalogText(MSG_MANAGER_NOT_RUNNING));
      return StopRun(2, CatalogAtStop::Close);
    }

    commandExitCode = 0;
    serverConfPath = qx::Format("%s/etc/sendrald.conf", installPath.c_str());
    keyDirectory = qx::Format("%s/keytabs", installPath.c_str());
    // Every later step works on this file: without it nothing else runs.
    if (GenerateWardendConf(installPath.c_str(), state.runtimePath.c_str(), serverConfPath.c_str()) != 0) {
      ReportConfigurationError("sendrald.conf");
      return StopRun(4, CatalogAtStop::LeaveOpen);
    }

    if (state.kind == UserRegistryKind::Ldap && !ConfigureLdapClient()) return StopRun(4, CatalogAtStop::LeaveOpen);
    if (qxweb_config(state.runtimePath.c_str(), installPath.c_str(), documentRoot.c_str(), state.httpAllowed ? 1 : 0,
                     state.httpPort.c_str(), state.httpsAllowed ? 1 : 0, state.httpsPort.c_str(),
                     serverConfPath.c_str(), state.registryView) != 0) {
      return StopRun(4, CatalogAtStop::LeaveOpen);
    }
    if (!CreateKeyDatabase()) return StopRun(4, CatalogAtStop::LeaveOpen);

    if (state.kind == UserRegistryKind::Ldap && RegisterSingleSignOn() != 0) {
      display_message(qx::CatalogText(MSG_LEDRAINIT_FAILED));
      return StopRun(4, CatalogAtStop::LeaveOpen);
    }

    RegistryUnfinishedObjectRecord unfinished(state.registryView);
    if (sdazn_create_objects(state.context, hostName.c_str(), state.userRegistryType.c_str(), OrNull(state.adminDomain),
                             unfinished) != 1) {
      return StopRun(4, CatalogAtStop::LeaveOpen);
    }

    Diagnostic("starting sendrald");
    RegisterSendralService(state.registryView);
    const int started = StartSendralService();
    if (started != 0) {
      // Message 26 takes message 7 as its argument: both texts at once.
      const std::string productName = qx::CatalogText(MSG_PRODUCT_NAME);
      display_message(qx::Format(qx::CatalogText(MSG_SERVICE_START_FAILED), productName.c_str()).c_str());
      Diagnostic(qx::Format("Start failed for %d\n", started).c_str());
      return StopRun(4, CatalogAtStop::Close);
    }
    // A service that runs without "Yes" recorded is not done: the state
    // still reads "Working", which the next run refuses.
    if (RecordConfiguredState("Yes", state.registryView) == 0) return StopRun(4, CatalogAtStop::Close);
    return StopRun(0, CatalogAtStop::Close);
  }
};

}  // namespace

RunOutcome RunConfigurationSequence(ConfigRunState& state) {
  Sequence sequence{state, {}, {}, {}, {}, {}};
  return sequence.Run();
}
