#include "znweb_config/ConfigTool.h"

#include "messages/catalog_text.h"
#include "messages/display.h"
#include "messages/format.h"
#include "messages/msgtable.h"
#include "mfcmisc/cliParmParser.h"
#include "platform/console.h"
#include "product/nlcat32/nlcat32.h"
#include "product/ptlnote/ptlnote.h"
#include "qxsetup/keys.h"
#include "qxsetup/qxinstall.h"
#include "qxsetup/runlock.h"
#include "qxsetup/values.h"
#include "znweb_config/options.h"
#include "znweb_config/sequence.h"
#include "znweb_config/user_registry_login.h"

using qx::CatalogAtStop;

namespace {

constexpr const char* kProgramName = "znweb_config";

// qx::ForwardSlashes, and then one trailing "/" goes, so that paths can be
// built by formatting "%s/...".
std::string ForwardSlashesWithoutTrailingSlash(const std::string& backslashed) {
  std::string path = qx::ForwardSlashes(backslashed);
  if (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

bool ConfigTool::InitMessagePath() {
  if (init_nlspath() == 0) return true;
  platform::console::WriteError("ERROR:  Cannot initialize NLSPATH.  Exiting\n");
  return false;
}

// No catalog text exists yet when this fails, so the report is fixed and
// goes to standard error only.
bool ConfigTool::OpenCatalog() {
  if (win32_catopen(kCatalogName, kMessageTableCount, qx_message_table) != -1) return true;
  platform::console::WriteError("ERROR:  Cannot load message catalog.  Exiting\n");
  return false;
}

// The runtime key also decides the registry view of every product key of
// the run.
bool ConfigTool::ReadRuntimePath() {
  state_.registryView = FindProductView();
  const std::optional<std::string> path = qx::RegistryString(qx::kRuntimeKey, "Path", state_.registryView);
  if (!path) {
    display_message(qx::CatalogText(MSG_NO_REGISTRY_INFO));
    return false;
  }
  state_.runtimePath = ForwardSlashesWithoutTrailingSlash(*path);
  return true;
}

void ConfigTool::BuildRuntimePaths() {
  state_.runtimeConfPath = qx::Format("%s/etc/rk.conf", state_.runtimePath.c_str());
  // The separators this format adds stay backslashes.
  state_.runtimeLdapConfPath = qx::Format("%s\\etc\\ldap.conf", state_.runtimePath.c_str());
}

void ConfigTool::run(int argc, char** argv) { exitStatus_ = Configure(argc, argv).exitStatus; }

RunOutcome ConfigTool::Configure(int argc, char** argv) {
  // The parse decides later; asked now by its own rules, so that the two
  // never disagree.
  const cliParmParser preview(configOptions.table);
  // An unattended run asks for silence with -q: it holds from the first
  // message on, not only from the parse.
  if (preview.sees(cliParmSilentOption, argc, argv) != 0) qx_silent = 1;
  state_.verbose = IsVerboseMode();
  if (!InitMessagePath() || !OpenCatalog()) return StopRun(2, CatalogAtStop::LeaveOpen);
  ptlnote_init(kProgramName);
  // Held to the end of the run: no other run may pass the state check
  // until this one has finished. A run with -? changes nothing (it lists
  // the usage or is refused) and goes without it.
  std::optional<platform::MachineLock> runLock;
  if (preview.sees(cliParmUsageOption, argc, argv) == 0) {
    runLock = TakeRunLock();
    if (!runLock) return StopRun(2, CatalogAtStop::Close);
  }
  if (!ReadRuntimePath()) return StopRun(2, CatalogAtStop::Close);
  ShowDiagnosticBox(state_.verbose, "checking user registry type");
  BuildRuntimePaths();

  const RunOutcome outcome = DetectUserRegistryAndLogIn(state_, argc, argv);
  if (!outcome.proceed) return outcome;
  return RunConfigurationSequence(state_);
}
