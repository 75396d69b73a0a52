#include "qxsetup/runledrainit.h"

#include <optional>
#include <string_view>

#include "messages/catalog_text.h"
#include "messages/format.h"
#include "messages/msgtable.h"
#include "platform/env.h"
#include "qxsetup/cmdline.h"
#include "qxsetup/runcmd.h"

namespace {

constexpr const char* kRegisterPlain =
    "\"%s\\sbin\\LedraInit.exe\" -U -u \"%s\" -p %s -e cn=%s,cn=SecurityDaemons,secAuthority=%s -n %s -G 1 "
    "-a cn=SecurityMaster,secauthority=%s -c -d -q -s %s -P %s -S 1";
constexpr const char* kRegisterSslLabel =
    "\"%s\\sbin\\LedraInit.exe\" -U -u \"%s\" -p %s -e cn=%s,cn=SecurityDaemons,secAuthority=%s -n %s -G 1 "
    "-a cn=SecurityMaster,secauthority=%s -c -d -q -s %s -P %s -S 2 -K \"%s\" -k %s -l %s";
constexpr const char* kRegisterSsl =
    "\"%s\\sbin\\LedraInit.exe\" -U -u \"%s\" -p %s -e cn=%s,cn=SecurityDaemons,secAuthority=%s -n %s -G 1 "
    "-a cn=SecurityMaster,secauthority=%s -c -d -q -s %s -P %s -S 2 -K \"%s\" -k %s";
constexpr const char* kRemovePlain = "\"%s\\sbin\\LedraInit.exe\" -D -u \"%s\" -p %s -n %s -q -s %s -P %s -S 1";
constexpr const char* kRemoveSslLabel =
    "\"%s\\sbin\\LedraInit.exe\" -D -u \"%s\" -p %s -n %s -q -s %s -P %s -S 2 -K \"%s\" -k %s -l %s";
constexpr const char* kRemoveSsl =
    "\"%s\\sbin\\LedraInit.exe\" -D -u \"%s\" -p %s -n %s -q -s %s -P %s -S 2 -K \"%s\" -k %s";

// Exit codes of the registration form that still mean success.
constexpr int kExitSuccess = 0;
constexpr int kExitDatabaseExists = 8;
constexpr int kFirstTableCode = 1;
constexpr int kLastTableCode = 11;

constexpr int kRegistrationFailed = 4;

std::string_view Text(const char* text) { return text != nullptr ? std::string_view(text) : std::string_view(); }

bool HasLabel(const char* keyLabel) { return keyLabel != nullptr && keyLabel[0] != '\0'; }

std::string SecAuthorityName() {
  std::string authority;
  std::string suffix;
  GetSecAuthority(&authority, &suffix);
  return authority + suffix;
}

// One call's values. The plain forms have no key file, password or label;
// the formats take their arguments in the order of the fields, so an
// argument a format has no place for is left over at the end and unused.
struct LedraCall {
  const char* runtimeDir;
  const char* ldapHost;
  const char* ldapPort;
  const char* adminDn;
  const char* adminPassword;
  const char* daemonName;
  const char* keyFile = nullptr;
  const char* keyPassword = nullptr;
  const char* keyLabel = nullptr;
};

qx::CommandLine RegistrationLine(const char* format, const LedraCall& call) {
  const std::string authority = SecAuthorityName();
  return qx::BuildCommandLine(format, {{Text(call.runtimeDir)},
                                       {Text(call.adminDn)},
                                       {Text(call.adminPassword), /*secret=*/true},
                                       {Text(call.daemonName)},
                                       {authority},
                                       {Text(call.daemonName)},
                                       {authority},
                                       {Text(call.ldapHost)},
                                       {Text(call.ldapPort)},
                                       {Text(call.keyFile)},
                                       {Text(call.keyPassword), /*secret=*/true},
                                       {Text(call.keyLabel)}});
}

qx::CommandLine RemovalLine(const char* format, const LedraCall& call) {
  return qx::BuildCommandLine(format, {{Text(call.runtimeDir)},
                                       {Text(call.adminDn)},
                                       {Text(call.adminPassword), /*secret=*/true},
                                       {Text(call.daemonName)},
                                       {Text(call.ldapHost)},
                                       {Text(call.ldapPort)},
                                       {Text(call.keyFile)},
                                       {Text(call.keyPassword), /*secret=*/true},
                                       {Text(call.keyLabel)}});
}

// Prints the masked copy, runs the real line with the masked copy as what
// verbose mode shows. The exit code is empty when the tool could not be
// started or its end observed.
std::optional<unsigned long> PrintAndRun(const qx::CommandLine& command) {
  qx::PrintOutput("%s\n", command.masked.c_str());
  unsigned long exitCode = 0;
  if (RunCommand(command, &exitCode) != 1) {
    return std::nullopt;
  }
  return exitCode;
}

// A tool that could not be started at all (reported by the runner) has no
// exit code to report: it fails without a table message.
int RegistrationResult(const std::optional<unsigned long>& exitCode) {
  if (!exitCode) return kRegistrationFailed;
  if (*exitCode == kExitSuccess) return 0;
  return LedraInitError(static_cast<int>(*exitCode)) != 0 ? kRegistrationFailed : 0;
}

}  // namespace

void GetSecAuthority(std::string* authority, std::string* suffix) {
  *authority = platform::env::Get("RK_SECAUTHORITY").value_or("Default");
  *suffix = platform::env::Get("RK_SECAUTHORITY_SUFFIX").value_or("");
}

int LedraRegister(const char* runtimeDir, const char* ldapHost, const char* ldapPort, const char* adminDn,
                  const char* adminPassword, const char* daemonName) {
  const LedraCall call{runtimeDir, ldapHost, ldapPort, adminDn, adminPassword, daemonName};
  return RegistrationResult(PrintAndRun(RegistrationLine(kRegisterPlain, call)));
}

int LedraRegisterSsl(const char* runtimeDir, const char* ldapHost, const char* ldapSslPort, const char* adminDn,
                     const char* adminPassword, const char* daemonName, const char* keyFile, const char* keyPassword,
                     const char* keyLabel) {
  const LedraCall call{runtimeDir, ldapHost, ldapSslPort, adminDn, adminPassword,
                       daemonName, keyFile,  keyPassword, keyLabel};
  const char* format = HasLabel(keyLabel) ? kRegisterSslLabel : kRegisterSsl;
  return RegistrationResult(PrintAndRun(RegistrationLine(format, call)));
}

int LedraUnregister(const char* runtimeDir, const char* ldapHost, const char* ldapPort, const char* adminDn,
                    const char* adminPassword, const char* daemonName) {
  const LedraCall call{runtimeDir, ldapHost, ldapPort, adminDn, adminPassword, daemonName};
  PrintAndRun(RemovalLine(kRemovePlain, call));
  return 0;
}

int LedraUnregisterSsl(const char* runtimeDir, const char* ldapHost, const char* ldapSslPort, const char* adminDn,
                       const char* adminPassword, const char* daemonName, const char* keyFile, const char* keyPassword,
                       const char* keyLabel) {
  const LedraCall call{runtimeDir, ldapHost, ldapSslPort, adminDn, adminPassword,
                       daemonName, keyFile,  keyPassword, keyLabel};
  PrintAndRun(RemovalLine(HasLabel(keyLabel) ? kRemoveSslLabel : kRemoveSsl, call));
  return 0;
}

int LedraInitError(int exitCode) {
  if (exitCode == kExitSuccess || exitCode == kExitDatabaseExists) return 0;
  if (exitCode >= kFirstTableCode && exitCode <= kLastTableCode) {
    // Codes 1..11 map onto messages 60..70 (67, for code 8, is never shown).
    qx::PrintError("%s\n", qx::CatalogText(MSG_LEDRAINIT_ERROR_1 + exitCode - kFirstTableCode));
  } else {
    // The tool's table ends at 11; an unknown code must not pass as success.
    qx::PrintError("%s\n", qx::Format(qx::CatalogText(MSG_LEDRAINIT_UNKNOWN_CODE), exitCode).c_str());
  }
  return exitCode;
}
