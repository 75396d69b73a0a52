#include "znweb_unconfig/UnconfigTool.h"

#include "config/admin_owners.h"
#include "config/sdconfig.h"
#include "messages/catalog_text.h"
#include "messages/display.h"
#include "messages/format.h"
#include "messages/msgtable.h"
#include "mfcmisc/cliParmParser.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "product/ptlnote/ptlnote.h"
#include "product/rkadminapi/rkadminapi.h"
#include "qxsetup/adminrights.h"
#include "qxsetup/cmdline.h"
#include "qxsetup/dirpurge.h"
#include "qxsetup/keys.h"
#include "qxsetup/qxinstall.h"
#include "qxsetup/qxweb_config.h"
#include "qxsetup/register.h"
#include "qxsetup/runcmd.h"
#include "qxsetup/runlock.h"
#include "qxsetup/servicecontrol.h"
#include "qxsetup/unfinished.h"
#include "qxsetup/values.h"
#include "znweb_unconfig/options.h"

using qx::CatalogAtStop;

namespace {

void ShowMessage(int number) { display_message(qx::CatalogText(number)); }

}  // namespace

void UnconfigTool::Diagnostic(const char* text) const { ShowDiagnosticBox(state_.verbose, text); }

std::optional<std::string> UnconfigTool::ProductValue(const char* key, const char* value) const {
  return qx::RegistryString(key, value, state_.registryView);
}

void UnconfigTool::Stop(int status, CatalogAtStop catalog) {
  exitStatus_ = status;
  qx::EndCatalog(catalog);
}

bool UnconfigTool::StartUp() {
  state_.verbose = IsVerboseMode();
  if (init_nlspath() != 0) {
    platform::console::WriteError("ERROR: Cannot initialize NLSPATH.  Exiting.\n");
    Stop(2, CatalogAtStop::LeaveOpen);
    return false;
  }
  if (win32_catopen(kCatalogName, kMessageTableCount, qx_message_table) == -1) {
    platform::console::WriteError("Cannot load message catalog.");
    Stop(2, CatalogAtStop::LeaveOpen);
    return false;
  }
  ptlnote_init("znweb_unconfig");
  return true;
}

// The runtime key decides the registry view of every product key of the
// run; a missing runtime path is not reported here.
void UnconfigTool::ReadRuntimePath() {
  state_.registryView = FindProductView();
  state_.runtimePath = ProductValue(qx::kRuntimeKey, "Path");
}

// A missing runtime path or user registry type is not reported here: the
// kind is then none.
void UnconfigTool::ReadUserRegistryType() {
  if (!state_.runtimePath) return;
  const std::string runtimeConf = qx::Format("%s\\etc\\rk.conf", state_.runtimePath->c_str());
  state_.userRegistryType = qx::StanzaValue(runtimeConf, "rkrte", "user-reg-type");
  state_.ldap = state_.userRegistryType && *state_.userRegistryType == "ldap";
}

// False when the run ends here: a command-line error (status 2) or the usage
// listing (status 0). The catalog stays open on both.
bool UnconfigTool::ParseCommandLine(int argc, char** argv) {
  PrepareUnconfigOptions(unconfigOptions);
  cliParmParser parser(unconfigOptions.table);
  parser.parse(argc, argv);
  if (parser.parseOk == 0) {
    const char* error = parser.getErrorText();
    if (error != nullptr) display_message(error);
    // No error text: the usage was listed.
    Stop(error != nullptr ? 2 : 0, CatalogAtStop::LeaveOpen);
    return false;
  }
  if (unconfigOptions.adminPassword.isSet()) state_.adminPassword = unconfigOptions.adminPassword.getValue();
  return true;
}

bool UnconfigTool::ChooseMode() {
  const std::optional<std::string> configured = ProductValue(qx::kServerKey, "Configured");
  const bool notConfigured = !configured || *configured == "No";
  if (unconfigOptions.deconfig.isSet()) {
    if (notConfigured) {
      Diagnostic("RKWeb is Not configured.  Exiting");
      Stop(0, CatalogAtStop::Close);
      return false;
    }
    Diagnostic("set deconfig only mode");
    state_.mode = Mode::DeconfigureOnly;
    return true;
  }
  Diagnostic("checking dependencies for Remove");
  if (!notConfigured) {
    Diagnostic("RKWeb is configured");
    display_message(qx::Format(qx::CatalogText(MSG_MUST_DECONFIGURE), "RKWeb").c_str());
    Stop(2, CatalogAtStop::Close);
    return false;
  }
  if (!ConfirmRemoval()) {
    Stop(2, CatalogAtStop::Close);
    return false;
  }
  state_.mode = Mode::FullRemoval;
  return true;
}

// No question in silent mode. Where nobody can answer (no terminal, no
// visible desktop, a box that fails) nothing is removed, and the run says so
// and how to remove without asking.
bool UnconfigTool::ConfirmRemoval() {
  if (qx_silent != 0) return true;
  if (!platform::msgbox::CanBeSeen()) return ReportUnconfirmable();
  const platform::msgbox::Answer answer = platform::msgbox::Show(platform::msgbox::MakeBox(
      qx::Format(qx::CatalogText(MSG_CONFIRM_REMOVE), "RKWeb"), qx::CatalogText(MSG_CONFIRM_REMOVE_CAPTION),
      platform::msgbox::Icon::Question, platform::msgbox::Buttons::YesNo));
  if (answer == platform::msgbox::Answer::None) return ReportUnconfirmable();
  return answer == platform::msgbox::Answer::Yes;
}

bool UnconfigTool::ReportUnconfirmable() {
  qx::PrintError("%s\n", qx::Format(qx::CatalogText(MSG_REMOVAL_UNCONFIRMED), "RKWeb").c_str());
  return false;
}

// An entry "RKWeb..." in the instance marker directory is a further server
// instance that is still configured.
bool UnconfigTool::CheckOtherInstances() {
  if (!state_.markerDir) return true;
  const auto entries = platform::files::List(qx::Format("%s/RKWeb*.*", state_.markerDir->c_str()));
  if (entries && !entries->empty()) {
    ShowMessage(MSG_OTHER_INSTANCE);
    Stop(2, CatalogAtStop::LeaveOpen);
    return false;
  }
  return true;
}

bool UnconfigTool::ReadHostName() {
  std::optional<std::string> name = qx::LowerCaseComputerName();
  if (!name) {
    ShowMessage(MSG_NO_REGISTRY_INFO);
    Stop(2, CatalogAtStop::Close);
    return false;
  }
  state_.hostName = *name;
  return true;
}

// The LDAP server must be known; the SSL entries are only checked for
// presence.
bool UnconfigTool::CheckLdapSettings() {
  if (!state_.ldap) return true;
  const std::string ldapConf = qx::Format("%s\\etc\\ldap.conf", state_.runtimePath->c_str());
  const auto host = qx::StanzaValue(ldapConf, "ldap", "host");
  const auto port = qx::StanzaValue(ldapConf, "ldap", "port");
  const auto sslEnabled = qx::StanzaValue(state_.serverConfPath, "ldap", "ssl-enabled");
  if (!host || !port) {
    ShowMessage(MSG_NO_REGISTRY_INFO);
    Stop(2, CatalogAtStop::Close);
    return false;
  }
  if (sslEnabled && *sslEnabled == "yes") {
    const bool complete = qx::StanzaValue(ldapConf, "ldap", "ssl-port") &&
                          qx::StanzaValue(state_.serverConfPath, "ldap", "ssl-keyfile") &&
                          qx::StanzaValue(state_.serverConfPath, "ldap", "ssl-keyfile-dn") &&
                          qx::StanzaValue(state_.serverConfPath, "ldap", "ssl-keyfile-pwd");
    if (!complete) ShowMessage(MSG_NO_REGISTRY_INFO);
  }
  return true;
}

// A refused login is reported and the removal is still attempted.
void UnconfigTool::RemoveAuthorization() {
  qxadmin_context* context = nullptr;
  qx::unique_response response;
  if (qxadmin_context_createdefault("sec_master", state_.adminPassword.c_str(), &context, response.put()) != 1) {
    sdazn_report_text(nullptr, response.get());
  }
  sdazn_remove_objects(context, state_.hostName.c_str(),
                       state_.userRegistryType ? state_.userRegistryType->c_str() : nullptr);
}

void UnconfigTool::UnconfigureCertificate() {
  if (!state_.runtimePath || !state_.serverConfPath) return;
  const qx::CommandLine command = qx::BuildCommandLine(
      "\"%s/bin/tlsbind.exe\" -unconfig -f \"%s\" -n \"sendrald/%s\" -P \"%s\" -A sec_master",
      {{*state_.runtimePath}, {*state_.serverConfPath}, {state_.hostName}, {state_.adminPassword, true}});
  qx::PrintOutput("%s\n", command.masked.c_str());
  unsigned long exitCode = 0;
  // A tool that cannot be started (reported by the runner) fails like one
  // that ends with a non-zero code; the clean-up goes on either way.
  const int rc = RunCommand(command, &exitCode);
  if (rc != 1 || exitCode != 0) {
    qx::PrintError("%s\n", qx::Format(qx::CatalogText(MSG_ERROR_CONFIGURING), "ZNWeb(tlsbind)").c_str());
  }
}

void UnconfigTool::PurgeDirectories() {
  if (!state_.installPath) return;
  DirPurge(state_.markerDir->c_str());
  platform::files::RemoveDirectory(*state_.markerDir);
  DirPurge(qx::Format("%s/www/jct", state_.installPath->c_str()).c_str());
}

void UnconfigTool::run(int argc, char** argv) {
  // The parse decides later; asked now by its own rules, so that the two
  // never disagree.
  const cliParmParser preview(unconfigOptions.table);
  if (preview.sees(cliParmSilentOption, argc, argv) != 0) qx_silent = 1;
  if (!StartUp()) return;
  // Held to the end of the run: no other run may pass the state check
  // until this one has finished. A run with -? changes nothing (it lists
  // the usage or is refused) and goes without it.
  std::optional<platform::MachineLock> runLock;
  if (preview.sees(cliParmUsageOption, argc, argv) == 0) {
    runLock = TakeRunLock();
    if (!runLock) return Stop(2, CatalogAtStop::Close);
  }
  ReadRuntimePath();
  ReadUserRegistryType();
  if (!ParseCommandLine(argc, argv)) return;
  if (!ChooseMode()) return;

  Diagnostic("checking install path");
  state_.installPath = ProductValue(qx::kServerKey, "Path");
  if (state_.installPath) state_.markerDir = qx::Format("%s/.configuredir", state_.installPath->c_str());
  if (!CheckOtherInstances()) return;
  if (!state_.installPath) {
    ShowMessage(MSG_NO_BASE_DIRECTORY);
    ShowMessage(MSG_NO_REGISTRY_INFO);
  } else {
    state_.serverConfPath = qx::Format("%s/etc/sendrald.conf", state_.installPath->c_str());
  }

  // The service stop is the first change: without the rights for all of the
  // run, nothing is changed at all.
  if (!CheckAdministratorRights()) return Stop(2, CatalogAtStop::Close);

  Diagnostic("stopping sendrald");
  StopSendralService();

  if (state_.mode == Mode::DeconfigureOnly) {
    if (!ReadHostName()) return;
    // Without the runtime's path there is no user registry kind and no
    // certificate tool to run; say so once and go on with the rest.
    if (!state_.runtimePath) ShowMessage(MSG_NO_REGISTRY_INFO);
    if (!CheckLdapSettings()) return;
    RemoveAuthorization();
    UnconfigureCertificate();
    // "No" only once the server's objects and certificate are gone: a run
    // interrupted before leaves the state as it was, so that the next
    // -deconfig runs again and finishes the job (removing what is already
    // gone is reported and changes nothing). A "No" that could not be
    // recorded (reported) stops the run there, as such an interruption.
    if (qxweb_unconfig(state_.hostName.c_str(), state_.runtimePath ? state_.runtimePath->c_str() : nullptr, 0,
                       state_.registryView) != 0) {
      return Stop(2, CatalogAtStop::Close);
    }
    // A record that names an object stays: the next configuration finishes
    // that object.
    ForgetEmptyUnfinishedRecord(state_.registryView);
  }

  DeleteSendralService();
  PurgeDirectories();
  // The removal takes the component's record of unfinished objects with it.
  if (state_.mode == Mode::FullRemoval) RegistryUnfinishedObjectRecord(state_.registryView).Clear();
  Diagnostic("done with znweb_unconfig");
  Stop(0, CatalogAtStop::Close);
}
