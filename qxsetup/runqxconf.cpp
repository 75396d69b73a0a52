#include "qxsetup/runqxconf.h"

#include <string_view>

#include "messages/format.h"
#include "qxsetup/cmdline.h"
#include "qxsetup/runcmd.h"

namespace {

std::string_view Text(const char* text, std::string_view absent = {}) {
  return text != nullptr ? std::string_view(text) : absent;
}

// Runs one entry's command line; a failure is reported with the masked copy
// (which names the entry), so a password never reaches standard error. True when the tool ran and
// gave 0.
bool RunStep(const qx::CommandLine& command) {
  unsigned long exitCode = 0;
  const int rc = RunCommand(command, &exitCode);
  if (rc == 1 && exitCode == 0) return true;
  // A tool that never ran has been reported by the runner, with the reason,
  // but not with the entry: the command line follows, without an exit code
  // it never had.
  qx::PrintError("%s\n", command.masked.c_str());
  if (rc == 1) qx::PrintError("rkconf.exe  rc = %d\n", rc);
  return false;
}

// Runs every step, whatever the earlier ones gave; 1 when any failed.
int RunGroup(std::initializer_list<qx::CommandLine> steps) {
  int result = 0;
  for (const qx::CommandLine& step : steps) {
    if (!RunStep(step)) result = 1;
  }
  return result;
}

}  // namespace

int RunServerEntries(const char* runtimeDir, const char* serverDir, const char* docRoot, int httpAllowed,
                     const char* httpPort, int httpsAllowed, const char* httpsPort, const char* confFile) {
  const qx::CommandArg rt{Text(runtimeDir)};
  const qx::CommandArg conf{Text(confFile)};
  return RunGroup({
      qx::BuildCommandLine(httpAllowed != 0 ? "\"%s/sbin/rkconf.exe\" -f \"%s\" setentry server http yes"
                                            : "\"%s/sbin/rkconf.exe\" -f \"%s\" setentry server http no",
                           {rt, conf}),
      qx::BuildCommandLine("\"%s/sbin/rkconf.exe\" -f \"%s\" setentry server http-port %s",
                           {rt, conf, {Text(httpPort, "80")}}),
      qx::BuildCommandLine(httpsAllowed != 0 ? "\"%s/sbin/rkconf.exe\" -f \"%s\" setentry server https yes"
                                             : "\"%s/sbin/rkconf.exe\" -f \"%s\" setentry server https no",
                           {rt, conf}),
      qx::BuildCommandLine("\"%s/sbin/rkconf.exe\" -f \"%s\" setentry server https-port %s",
                           {rt, conf, {Text(httpsPort, "443")}}),
      qx::BuildCommandLine("\"%s/sbin/rkconf.exe\" -f \"%s\" setentry content doc-root \"%s\"",
                           {rt, conf, {Text(docRoot)}}),
      qx::BuildCommandLine("\"%s/sbin/rkconf.exe\" -f \"%s\" setentry server server-root \"%s/www\"",
                           {rt, conf, {Text(serverDir)}}),
      qx::BuildCommandLine("\"%s/sbin/rkconf.exe\" -f \"%s\" setentry ldap ldap-server-config \"%s/etc/ldap.conf\"",
                           {rt, conf, rt}),
  });
}

int EnableLdapSsl(const char* runtimeDir, const char* confFile, const char* keyFile, const char* keyLabel,
                  const char* keyPassword) {
  const qx::CommandArg rt{Text(runtimeDir)};
  const qx::CommandArg conf{Text(confFile)};
  return RunGroup({
      qx::BuildCommandLine("\"%s/sbin/rkconf.exe\" -f \"%s\" setentry ldap ssl-enabled yes", {rt, conf}),
      qx::BuildCommandLine("\"%s/sbin/rkconf.exe\" -f \"%s\" setentry ldap ssl-keyfile \"%s\" ",
                           {rt, conf, {Text(keyFile)}}),
      qx::BuildCommandLine("\"%s/sbin/rkconf.exe\" -f \"%s\" setentry ldap ssl-keyfile-dn \"%s\"",
                           {rt, conf, {Text(keyLabel)}}),
      qx::BuildCommandLine("\"%s/sbin/rkconf.exe\" -f \"%s\" setentry ldap ssl-keyfile-pwd %s",
                           {rt, conf, {Text(keyPassword), /*secret=*/true}}),
  });
}

int DisableLdapSsl(const char* runtimeDir, const char* confFile) {
  return RunGroup({qx::BuildCommandLine("\"%s/sbin/rkconf.exe\" -f \"%s\" setentry ldap ssl-enabled no",
                                        {{Text(runtimeDir)}, {Text(confFile)}})});
}
