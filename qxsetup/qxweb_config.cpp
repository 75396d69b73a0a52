#include "qxsetup/qxweb_config.h"

#include "messages/display.h"
#include "qxsetup/qxinstall.h"
#include "qxsetup/runqxconf.h"

int qxweb_config(const char* runtimeDir, const char* serverDir, const char* docRoot, int httpAllowed,
                 const char* httpPort, int httpsAllowed, const char* httpsPort, const char* confFile,
                 platform::registry::View registryView) {
  const int verbose = IsVerboseMode();
  // From here on a run that stops early leaves "Working" behind, which keeps
  // a second configuration from starting over a half-configured server.
  // Without it no entry may be set: nothing would tell the next run that
  // this one got that far.
  if (RecordConfiguredState("Working", registryView) == 0) return 1;
  ShowDiagnosticBox(verbose, "running qxconf");
  const int result =
      RunServerEntries(runtimeDir, serverDir, docRoot, httpAllowed, httpPort, httpsAllowed, httpsPort, confFile);
  ShowDiagnosticBox(verbose, "done with qxweb_config");
  return result;
}

int qxweb_unconfig(const char* /*hostName*/, const char* /*runtimeDir*/, int keepState,
                   platform::registry::View registryView) {
  ShowDiagnosticBox(IsVerboseMode(), "shutting down wardend");
  if (keepState == 0 && RecordConfiguredState("No", registryView) == 0) return 1;
  return 0;
}
