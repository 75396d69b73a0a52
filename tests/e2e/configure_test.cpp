// The configuration program and the unconfiguration program run end to end
// against sandbox installations, as an operator runs them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/capture.h"
#include "platform/files.h"
#include "platform/machinelock.h"
#include "platform/registry.h"
#include "platform/tests/stand_in_machine.h"
#include "qxsetup/keys.h"
#include "tests/e2e/authorization_listing.h"
#include "tests/e2e/sandbox_fixture.h"

namespace e2e {
namespace {

using platform::registry::View;

// Shared by nearly every run here. Since it already holds "-m" and the password, each case appends
// its other options after a space.
const std::string kPw = "-m " + kAdminPassword;
// A complete set for LDAP over SSL: "-Z yes" alone is refused for want of -K, as the
// SslWithoutKeyFile case shows. The value of -N comes back as "ssl-keyfile-dn = ldapcert" in
// sendrald.conf.
const std::string kSslArgs = "-Z yes -K D:/keys/ldapkey.kdb -N ldapcert -W " + kKeyFilePassword;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts matches that do not overlap, because each search resumes behind the last match: "aa"
// occurs twice in "aaaa". `part` must not be empty, or the position would stand still and the loop
// would not end.
size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// The generated key-database passwords: one for every certificate run, as
// the stand-in tlsbind.exe kept them (its argument log masks them). Each
// must be there and non-empty, or the leak check below would look for
// nothing.
std::vector<std::string> GeneratedPasswords(const Sandbox& sandbox) {
  // Only runs whose first argument is "-config" count as certificate runs. The number is taken
  // from the argument log, independently of the stash, so that the two can be held against each
  // other at the end.
  size_t certificateRuns = 0;
  for (const auto& run : sandbox.Runs("tlsbind.exe")) {
    if (!run.empty() && run[0] == "-config") ++certificateRuns;
  }
  std::vector<std::string> passwords;
  // An absent stash reads as no passwords. That is right for a run that stopped before the
  // certificate step, where the expected number is 0 as well.
  std::istringstream kept(sandbox.Read("logs/tlsbind.exe.stash").value_or(""));
  for (std::string line; std::getline(kept, line);) {
    // std::getline removes only the line feed. A carriage return left on the password would make
    // the leak check search for a text that no output holds.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // An empty line fails the test but is kept out of the result: every text contains the empty
    // string, so the leak check would report a leak everywhere.
    EXPECT_FALSE(line.empty()) << "a certificate run was given an empty key database password";
    if (!line.empty()) passwords.push_back(line);
  }
  EXPECT_EQ(passwords.size(), certificateRuns) << "a generated key database password was not collected";
  return passwords;
}

// No secret in any output or in any file but the tools' own logs (and the
// key file password in the entry the server needs it in).
void ExpectNoSecretLeaked(const Sandbox& sandbox, const std::vector<platform::capture::Output>& outputs) {
  // The two fixed passwords are searched for even when the run never got as far as the certificate
  // tool.
  std::vector<std::string> secrets = {kAdminPassword, kKeyFilePassword};
  for (const auto& generated : GeneratedPasswords(sandbox)) secrets.push_back(generated);
  for (const auto& output : outputs) {
    for (const auto& secret : secrets) {
      EXPECT_FALSE(Contains(output.out, secret)) << "standard output shows a secret:\n" << output.out;
      EXPECT_FALSE(Contains(output.err, secret)) << "standard error shows a secret:\n" << output.err;
    }
  }
  for (const auto& secret : secrets) {
    for (const auto& file : sandbox.FilesHolding(secret)) {
      // The exception needs both the key file password and this one file. The administrator's
      // password or a generated one in sendrald.conf still fails, and so does the key file
      // password in any other file.
      const bool keyFileEntry = secret == kKeyFilePassword && file == "sendral/etc/sendrald.conf";
      EXPECT_TRUE(keyFileEntry) << file << " holds a secret";
    }
  }
}

// One registry and option set. `createArgs` makes the sandbox and also selects the expected
// listing, so it must equal one of the entries in authorization_listing.cpp to the letter. `ldap`
// and `ssl` say which tool runs and entries to expect. PrintTo lets GoogleTest show the case by
// its name instead of its raw bytes.
struct ConfigureCase {
  const char* name;
  const char* createArgs;
  std::string configArgs;
  bool ldap;
  bool ssl;
  friend void PrintTo(const ConfigureCase& c, std::ostream* os) { *os << c.name; }
};

class ConfigureThenUnconfigure : public ::testing::TestWithParam<ConfigureCase> {};

// Walks one sandbox through configuration, deconfiguration and removal. Each stage starts from
// what the one before left, so the order is fixed, and a failed configuration ends the test at
// once.
TEST_P(ConfigureThenUnconfigure, LeavesTheMachineConfiguredThenClean) {
  const ConfigureCase& c = GetParam();
  Sandbox sandbox(c.createArgs);
  // Taken before the first run, because both later comparisons expect this listing plus the added
  // lines.
  const std::string fresh = sandbox.Authorization();
  const auto config = sandbox.Config(c.configArgs);
  ASSERT_EQ(config.exitCode, 0u) << config.out << config.err;
  EXPECT_EQ(sandbox.Configured(View::Native), "Yes");
  EXPECT_EQ(sandbox.ServiceState(), "running");

  const std::string conf = sandbox.Read("sendral/etc/sendrald.conf").value_or("");
  EXPECT_TRUE(Contains(conf, "server-name = " + sandbox.HostName())) << conf;
  EXPECT_TRUE(Contains(conf, "http-port = 80")) << conf;
  EXPECT_TRUE(Contains(conf, "ldap-server-config = ")) << conf;
  // Compared with the flag rather than just expected, so the entry must also be absent when the
  // case does not use SSL.
  EXPECT_EQ(Contains(conf, "ssl-keyfile-dn = ldapcert"), c.ssl) << conf;
  EXPECT_TRUE(sandbox.Read("sendral/keytabs/sendrald.kdb").has_value());
  // Exactly one certificate run is expected. With none, GeneratedPasswords would agree with itself
  // at 0 and the leak check would have no generated password to look for.
  EXPECT_EQ(GeneratedPasswords(sandbox).size(), 1u) << "the leak check below must know the key database password";
  const std::string ldapConf = sandbox.Read("runtime/etc/ldap.conf").value_or("");
  EXPECT_EQ(sandbox.Runs("rkconf.exe").size() > 0, true);
  bool portSet = false;
  for (const auto& run : sandbox.Runs("rkconf.exe")) {
    // The arguments are -f, the file, setentry, the stanza, the entry and its value, so index 4 is
    // the entry's name. Shorter runs are passed over before that index is read.
    if (run.size() >= 5 && run[4] == "ssl-port") portSet = true;
  }
  EXPECT_EQ(portSet, c.ssl);
  // The sign-on tool runs twice for an LDAP registry and not at all for the others, Merrow
  // included.
  EXPECT_EQ(sandbox.Runs("LedraInit.exe").size(), c.ldap ? 2u : 0u);
  // The echoed command line must show the mask in place of the password. The leak check alone
  // would also pass if the option were not echoed at all.
  EXPECT_TRUE(Contains(config.out, "-P \"******\"")) << config.out;

  // With `true` the listing must hold the server's own user, memberships and object as well as the
  // shared objects.
  ExpectAuthorizationObjects(sandbox.Authorization(), fresh, c.createArgs, sandbox.HostName(), true);

  const auto deconfig = sandbox.Unconfig("-deconfig " + kPw + " -q");
  EXPECT_EQ(deconfig.exitCode, 0u) << deconfig.out << deconfig.err;
  EXPECT_EQ(sandbox.Configured(View::Native), "No");
  EXPECT_EQ(sandbox.ServiceState(), "absent");
  EXPECT_EQ(deconfig.err, "");
  // The same fresh listing with `false`: the server's own lines must be gone, while the shared
  // groups, the ACL and the object space stay.
  ExpectAuthorizationObjects(sandbox.Authorization(), fresh, c.createArgs, sandbox.HostName(), false);
  EXPECT_FALSE(sandbox.Read("sendral/keytabs/sendrald.kdb").has_value());

  // Without -deconfig the program performs the removal, which here follows a finished
  // deconfiguration.
  const auto remove = sandbox.Unconfig("-q");
  EXPECT_EQ(remove.exitCode, 0u) << remove.out << remove.err;
  ExpectNoSecretLeaked(sandbox, {config, deconfig, remove});
}

// The flags follow the registry and not the options alone: the last case passes "-Z yes" yet
// expects `ssl` to be false. The lambda turns each case's name into the test's name, so names must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Registries, ConfigureThenUnconfigure,
    ::testing::Values(ConfigureCase{"LdapPlain", "", kPw + " -q", true, false},
                      ConfigureCase{"LdapOverSsl", "", kPw + " " + kSslArgs + " -q", true, true},
                      ConfigureCase{"ActiveDirectory", "--registry active_directory", kPw + " -q", false, false},
                      ConfigureCase{"ActiveDirectoryMultiDomain", "--registry active_directory --multi-domain",
                                    kPw + " -q", false, false},
                      ConfigureCase{"Merrow", "--registry merrow", kPw + " -q", false, false},
                      // -Z selects nothing without an LDAP registry: its partners are not needed.
                      ConfigureCase{"ActiveDirectoryIgnoresSslOption", "--registry active_directory",
                                    kPw + " -Z yes -q", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A failure case: how the sandbox is spoilt, the arguments, and what the run
// must leave: exit status, a text on standard error, the registry state.
// The runtime names a management server where nothing listens, while the
// administration library still reaches the real one.
void PointProbeAtClosedPort(const Sandbox& sandbox) {
  std::string conf = sandbox.Read("runtime/etc/rk.conf").value_or("");
  const auto at = conf.find("master-port");
  // An ASSERT returns only from the function it stands in and needs that function to return void.
  // Here it keeps the replacement below from being given npos as its start.
  ASSERT_NE(at, std::string::npos);
  // Replaces from the key up to, but not including, the line feed. With the key at 10 and the line
  // feed at 28, 18 characters go. If the line is the last and has no line feed, the length becomes
  // huge and std::string cuts it at the end of the text.
  conf.replace(at, conf.find('\n', at) - at, "master-port = 1");
  sandbox.Write("runtime/etc/rk.conf", conf);
}

// `spoil` is a plain function pointer, so its lambdas cannot capture; null leaves the sandbox as
// made. An empty `stderrHolds` demands an empty standard error, not just any text. `configured` is
// the server's state after the run, with nullopt for no value at all.
struct FailureCase {
  const char* name;
  void (*spoil)(const Sandbox&);
  std::string args;
  unsigned exitCode;
  std::string stderrHolds;
  std::optional<std::string> configured;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class ConfigureFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ConfigureFailure, StopsWithItsReport) {
  const FailureCase& c = GetParam();
  Sandbox sandbox;
  if (c.spoil != nullptr) c.spoil(sandbox);
  // GTEST_SKIP inside a spoiling lambda returns only from that lambda. Without this line the test
  // would go on and run the program on a sandbox that was never spoilt.
  if (IsSkipped()) return;
  const auto run = sandbox.Config(c.args);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
  // The empty text needs a branch of its own, since Contains finds it in any output and would
  // accept every report.
  if (c.stderrHolds.empty()) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_TRUE(Contains(run.err, c.stderrHolds)) << run.err;
  }
  EXPECT_EQ(sandbox.Configured(View::Native), c.configured);
  ExpectNoSecretLeaked(sandbox, {run});
}

// In these rows status 2 leaves the state as the sandbox or the spoiling set it: "Yes" and
// "Working" survive, and an unset value stays unset. Status 4 marks a run that failed later. It
// leaves "Working" once the server was being configured, but nothing when the LDAP port could not
// be read. Where only "\n" is expected, the case asks for some report without fixing its words.
INSTANTIATE_TEST_SUITE_P(
    Exits, ConfigureFailure,
    ::testing::Values(
        FailureCase{"NoArguments", nullptr, "", 2, "", std::nullopt},
        FailureCase{"UsageListing", nullptr, "-?", 2, "", std::nullopt},
        FailureCase{"UserRegistryTypeInCapitals",
                    [](const Sandbox& s) { s.Edit("runtime/etc/rk.conf", "= ldap", "= LDAP"); }, kPw + " -q", 2,
                    Shown("User registry could not be detected"), std::nullopt},
        FailureCase{"SslWithoutKeyFile", nullptr, kPw + " -Z yes -W " + kKeyFilePassword + " -q", 2,
                    Shown("\nError:  The -K flag is required with the -Z flag.\n"), std::nullopt},
        FailureCase{"LdapPortMissing", [](const Sandbox& s) { s.Edit("runtime/etc/ldap.conf", "port = 389", ""); },
                    kPw + " -q", 4, Shown("Could not get configuration information from Hallgard Registry"),
                    std::nullopt},
        FailureCase{"WrongPasswordOnConfiguredMachine",
                    [](const Sandbox& s) { s.SetConfigured(qx::kServerKey, "Yes", View::Native); },
                    "-m Wrong-Password -q", 2, "\n", "Yes"},
        FailureCase{"WorkingLeftBehind",
                    [](const Sandbox& s) { s.SetConfigured(qx::kServerKey, "Working", View::Native); }, kPw + " -q", 2,
                    Shown("Sendral is already configured."), "Working"},
        FailureCase{"RuntimeNotConfigured",
                    [](const Sandbox& s) { s.SetConfigured(qx::kRuntimeKey, "No", View::Native); }, kPw + " -q", 2,
                    Shown("Could not get configuration information from Hallgard Registry"), std::nullopt},
        FailureCase{"PortInjectingAStanza", nullptr, kPw + " -r \"8080\n[server]\nhttp = yes\" -q", 2,
                    "is not a valid flag or flag value.", std::nullopt},
        FailureCase{"ComputerNameInjectingAStanza",
                    [](const Sandbox&) {
                      // Never on a real computer: it would be renamed.
                      if (!platform::testonly::OnStandInMachine()) GTEST_SKIP() << "not on a real computer";
                      // Like the port case above, this puts a line break and a [server] heading
                      // into a value. The run must end with status 2, nothing on standard error
                      // and no state set. The skip returns before this write, so a real computer
                      // keeps its name.
                      platform::registry::WriteString("SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
                                                      "ComputerName", "WEB01\n[server]\nhttp = yes", View::Native);
                    },
                    kPw + " -q", 2, "", std::nullopt},
        FailureCase{"ManagerNotAnswering", PointProbeAtClosedPort, kPw + " -q", 2, Shown("RKMgr: not running"),
                    std::nullopt},
        FailureCase{"ManagerDownRefusesLogin", [](const Sandbox& s) { s.StopManager(); }, kPw + " -q", 2, "\n",
                    std::nullopt},
        FailureCase{"CertificateToolFails", [](const Sandbox& s) { s.Control("tlsbind.exe", "exit=1\n"); }, kPw + " -q",
                    4, "Error Configuring sendrald(tlsbind) Server\n", "Working"},
        FailureCase{"SingleSignOnFails", [](const Sandbox& s) { s.Control("LedraInit.exe", "exit=3\n"); }, kPw + " -q",
                    4, "LedraInit error 3: Not Authorized\n" + Shown("LedraInit Failed."), "Working"},
        FailureCase{"ServiceStopsDuringStart", [](const Sandbox& s) { s.Control("sendrald.exe", "stop_at_start=1\n"); },
                    kPw + " -q", 4, Shown("Startup of the Hallgard Sendral Service failed"), "Working"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs in which a tool, an entry or the template fails, or the options
// need no LDAP over SSL: the exit status must tell the truth about the
// server, and the run shows how far it went.
bool RanEntry(const Sandbox& sandbox, const std::string& entry, const std::string& value = "") {
  for (const auto& run : sandbox.Runs("rkconf.exe")) {
    // Six arguments make a complete setentry run: index 4 is the entry, index 5 its value. An
    // empty `value` accepts any value. A match shows that the entry was tried, not that it was
    // set: the failing https-port run counts too.
    if (run.size() == 6 && run[4] == entry && (value.empty() || run[5] == value)) return true;
  }
  return false;
}

// The line that names a tool which cannot be started and the system's reason,
// ahead of the step's own report.
void ExpectCannotStart(const std::string& err, const std::string& program, const std::string& report) {
  const std::string head = "cannot start \"";
  const auto line = err.find(head);
  ASSERT_NE(line, std::string::npos) << err;
  // If the line has no line feed, lineEnd is npos: the text then runs to the end of `err`, and the
  // search for the report below fails, even for an empty one.
  const auto lineEnd = err.find('\n', line);
  const std::string text = err.substr(line, lineEnd - line);
  // The slash in front and the quote behind pin the whole end of the path. With "bin/tlsbind.exe"
  // the line must read like "cannot start \"/x/bin/tlsbind.exe\": reason", and a name that merely
  // ends in the same letters does not match.
  const std::string named = "/" + program + "\": ";
  const auto reason = text.find(named);
  ASSERT_NE(reason, std::string::npos) << text;
  // The text must go on after the colon and the space; a line that ends there names the tool but
  // gives no reason.
  EXPECT_GT(text.size(), reason + named.size()) << "no reason given: " << text;
  // The search starts at the end of the "cannot start" line, so a report printed ahead of it does
  // not count. An empty `report` asks only that the line be ended.
  EXPECT_NE(err.find(report, lineEnd), std::string::npos) << err;
}

// The line after each "cannot start" line.
std::vector<std::string> LinesAfterCannotStart(const std::string& err) {
  std::vector<std::string> lines;
  for (auto at = err.find("cannot start \""); at != std::string::npos; at = err.find("cannot start \"", at + 1)) {
    const auto next = err.find('\n', at);
    if (next == std::string::npos) break;
    // The length leaves out both line feeds: with one at 40 and the next at 90, 49 characters are
    // taken from 41. A last line without a line feed is taken to the end of the text.
    lines.push_back(err.substr(next + 1, err.find('\n', next + 1) - next - 1));
  }
  return lines;
}

void RemoveFile(const Sandbox& sandbox, const std::string& relative) {
  // DeleteFile returns 0 on success. A tool that could not be deleted must fail the test, since
  // the run would then find it in place.
  ASSERT_EQ(platform::files::DeleteFile(sandbox.PathOf(relative)), 0u) << relative;
}

// Unlike FailureCase, each case brings its own `check`, which looks at the sandbox and the output
// after the run. `spoil` may be null, but `check` is called without a test and must be set.
struct HonestStatusCase {
  const char* name;
  void (*spoil)(const Sandbox&);
  std::string args;
  unsigned exitCode;
  std::optional<std::string> configured;
  void (*check)(const Sandbox&, const platform::capture::Output&);
  friend void PrintTo(const HonestStatusCase& c, std::ostream* os) { *os << c.name; }
};

class HonestStatus : public ::testing::TestWithParam<HonestStatusCase> {};

TEST_P(HonestStatus, TellsHowFarTheRunWent) {
  const HonestStatusCase& c = GetParam();
  Sandbox sandbox;
  if (c.spoil != nullptr) c.spoil(sandbox);
  const auto run = sandbox.Config(c.args);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
  EXPECT_EQ(sandbox.Configured(View::Native), c.configured);
  c.check(sandbox, run);
  ExpectNoSecretLeaked(sandbox, {run});
}

// The cases follow the order of the steps: LDAP entries, the template, the server's entries, the
// certificate, single sign-on, the service. A failure in the LDAP entries or the template leaves
// no state, and a later one leaves "Working". Each check also shows that the steps behind the
// failure did not run.
INSTANTIATE_TEST_SUITE_P(
    Runs, HonestStatus,
    ::testing::Values(
        HonestStatusCase{"CertificateToolMissing", [](const Sandbox& s) { RemoveFile(s, "runtime/bin/tlsbind.exe"); },
                         kPw + " -q", 4, "Working",
                         [](const Sandbox& s, const platform::capture::Output& run) {
                           ExpectCannotStart(run.err, "bin/tlsbind.exe",
                                             "Error Configuring sendrald(tlsbind) Server\n");
                           // Single sign-on and the service come after the certificate step, so
                           // neither may leave a trace here.
                           EXPECT_TRUE(s.Runs("LedraInit.exe").empty());
                           EXPECT_EQ(s.ServiceState(), "absent");
                         }},
        HonestStatusCase{"EntryToolMissingWithSsl", [](const Sandbox& s) { RemoveFile(s, "runtime/sbin/rkconf.exe"); },
                         kPw + " " + kSslArgs + " -q", 4, std::nullopt,
                         [](const Sandbox& s, const platform::capture::Output& run) {
                           // Each entry's run is reported once, by the runner; a tool
                           // that never ran shows no exit code.
                           ExpectCannotStart(run.err, "sbin/rkconf.exe", "");
                           EXPECT_EQ(Count(run.err, "cannot start \""), 5u) << run.err;
                           // Each report is followed by the entry that was not set.
                           const std::vector<std::string> entries = LinesAfterCannotStart(run.err);
                           EXPECT_EQ(entries.size(), 5u) << run.err;
                           // A set drops repeated lines, so equal sizes mean that five different
                           // entries were reported and not one entry five times.
                           EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()).size(), entries.size())
                               << run.err;
                           for (const std::string& entry : entries) {
                             EXPECT_TRUE(Contains(entry, "rkconf.exe\" -f ") && Contains(entry, " setentry ldap "))
                                 << entry;
                           }
                           EXPECT_FALSE(Contains(run.err, "rc = 0") || Contains(run.err, "rc= 0")) << run.err;
                           EXPECT_TRUE(s.Runs("tlsbind.exe").empty());
                         }},
        HonestStatusCase{
            "OneServerEntryFails", [](const Sandbox& s) { s.Control("rkconf.exe", "exit.https-port=3\n"); },
            kPw + " -q", 4, "Working",
            [](const Sandbox& s, const platform::capture::Output& run) {
              // The control file fails the https-port entry alone. The tool ends with 3, but the
              // report shows "rc = 1", so the number printed is not the tool's own exit code.
              EXPECT_TRUE(Contains(run.err, "setentry server https-port 443\nrkconf.exe  rc = 1\n")) << run.err;
              // One failed entry does not stop the rest: entries of the same step are still tried,
              // and only then does the run end, before the certificate tool.
              for (const char* entry :
                   {"http", "http-port", "https", "https-port", "doc-root", "server-root", "ldap-server-config"}) {
                EXPECT_TRUE(RanEntry(s, entry)) << entry << " was not tried";
              }
              EXPECT_TRUE(s.Runs("tlsbind.exe").empty());
            }},
        HonestStatusCase{"TemplateMissing",
                         [](const Sandbox& s) { RemoveFile(s, "sendral/etc/sendrald.conf.template"); }, kPw + " -q", 4,
                         std::nullopt,
                         [](const Sandbox& s, const platform::capture::Output& run) {
                           EXPECT_EQ(run.err, "Error Configuring sendrald.conf Server\n");
                           // The absent template must not leave an empty or partial sendrald.conf
                           // behind.
                           EXPECT_FALSE(s.Read("sendral/etc/sendrald.conf").has_value());
                           for (const char* tool : {"rkconf.exe", "tlsbind.exe", "LedraInit.exe"}) {
                             EXPECT_TRUE(s.Runs(tool).empty()) << tool << " was run";
                           }
                         }},
        HonestStatusCase{"PlainLdapNeedsNoKeyFile", nullptr, kPw + " -Z no -q", 0, "Yes",
                         [](const Sandbox& s, const platform::capture::Output& run) {
                           EXPECT_EQ(run.err, "");
                           // "-Z no" still writes ssl-enabled, with the value "no". Only the four
                           // entries that describe the SSL connection are left out.
                           EXPECT_TRUE(RanEntry(s, "ssl-enabled", "no"));
                           for (const char* entry : {"ssl-port", "ssl-keyfile", "ssl-keyfile-dn", "ssl-keyfile-pwd"}) {
                             EXPECT_FALSE(RanEntry(s, entry)) << entry;
                           }
                         }},
        HonestStatusCase{"RuntimePathMissingSilently",
                         [](const Sandbox&) {
                           ASSERT_EQ(platform::registry::DeleteValue(qx::kRuntimeKey, "Path", View::Native), 0u);
                         },
                         kPw + " -q", 2, std::nullopt,
                         [](const Sandbox&, const platform::capture::Output& run) {
                           // Compared whole, so the report must appear once with nothing before or
                           // after it.
                           EXPECT_EQ(run.err, Shown("Could not get configuration information from Hallgard Registry"));
                         }}),
    [](const auto& info) { return std::string(info.param.name); });

// A failure found before the command line is parsed: with -q anywhere on it
// only standard error hears of it; without -q the box appears as before.
TEST(ConfigureFailureDetails, RuntimePathMissingShowsABoxOnlyWithoutSilentMode) {
  struct Case {
    const char* args;
    bool box;
  };
  // The option is tried at the end, in the middle of other options, and not at all. The middle
  // case shows that it is found wherever it stands.
  for (const Case& c : {Case{" -q", false}, Case{" -u no -q -U yes", false}, Case{"", true}}) {
    Sandbox sandbox;
    ASSERT_EQ(platform::registry::DeleteValue(qx::kRuntimeKey, "Path", View::Native), 0u);
    const auto run =
        platform::capture::RunInTerminal("\"" + qxtest::BinDir() + "/znweb_config\" " + kPw + c.args, "\n");
    // Here the skip stands in the test body itself, so it ends the whole test, the remaining cases
    // included.
    if (!run) GTEST_SKIP() << "no pseudo-terminals here";
    EXPECT_EQ(run->exitCode, 2u) << run->out;
    // The terminal's output is searched in each case, with or without the box, so the message
    // itself may not vanish in silent mode.
    EXPECT_TRUE(Contains(run->out, "Could not get configuration information from Hallgard Registry")) << run->out;
    EXPECT_EQ(Contains(run->out, "[Error]"), c.box) << c.args << ":\n" << run->out;
  }
}

// The state is "Yes", so a run that looked at it before the login would say "already configured".
// A wrong password must not reveal that much.
TEST(ConfigureFailureDetails, WrongPasswordNeverReachesTheStateCheck) {
  Sandbox sandbox;
  sandbox.SetConfigured(qx::kServerKey, "Yes", View::Native);
  const auto run = sandbox.Config("-m Wrong-Password -q");
  EXPECT_EQ(run.exitCode, 2u);
  EXPECT_FALSE(Contains(run.err, "already configured")) << run.err;
}

// Single sign-on comes before the service is registered, so its failure leaves no service behind,
// in contrast to the next test.
TEST(ConfigureFailureDetails, FailedSingleSignOnRegistersNoService) {
  Sandbox sandbox;
  sandbox.Control("LedraInit.exe", "exit=3\n");
  sandbox.Config(kPw + " -q");
  EXPECT_EQ(sandbox.ServiceState(), "absent");
}

// Here the registration has already happened when the start fails, and it is not taken back.
TEST(ConfigureFailureDetails, ServiceThatStopsStaysRegistered) {
  Sandbox sandbox;
  sandbox.Control("sendrald.exe", "stop_at_start=1\n");
  sandbox.Config(kPw + " -q");
  EXPECT_NE(sandbox.ServiceState(), "absent");
}

// sendrald.conf is replaced whole, never written in place: a reader that
// opened the old file before the run reads the old content through its
// handle afterwards, whatever the run wrote (where the old file cannot be
// replaced under the reader, the run fails and keeps it).
TEST(ConfigureFailureDetails, SendraldConfIsReplacedNeverRewrittenInPlace) {
  Sandbox sandbox;
  const std::string old = "[server]\nserver-name = old\n";
  sandbox.Write("sendral/etc/sendrald.conf", old);
  // Nothing is read through this handle before the run, so what it yields later comes from the
  // file itself and not from a buffer filled earlier.
  platform::files::unique_file reader = platform::files::Open(sandbox.PathOf("sendral/etc/sendrald.conf"), "rb");
  ASSERT_TRUE(reader);
  const auto run = sandbox.Config(kPw + " -q");
  // Both outcomes are allowed, because a system may refuse to replace a file that is held open.
  // The reader's content must be the old one either way.
  EXPECT_TRUE(run.exitCode == 0u || run.exitCode == 4u) << run.exitCode << run.err;
  std::string seen;
  char chunk[256];
  std::rewind(reader.get());
  // Reads blocks of up to 256 bytes until fread returns 0, so the comparison below covers the
  // whole file, including anything added behind the old text.
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, reader.get())) > 0;) seen.append(chunk, n);
  EXPECT_EQ(seen, old) << "the old file was rewritten in place";
  // Only a successful run must have put new content under the path; a failed one keeps the old
  // file.
  if (run.exitCode == 0u) {
    EXPECT_NE(sandbox.Read("sendral/etc/sendrald.conf"), old);
  }
}

TEST(ConfigureFailureDetails, UsageListingGoesToStandardOutput) {
  Sandbox sandbox;
  const auto run = sandbox.Config("-?");
  EXPECT_TRUE(Contains(run.out, "\nUsage:  znweb_config   options\n")) << run.out;
}

// While another run holds the machine's setup lock, neither program passes
// its state check: each stops at once, changing nothing.
TEST(OneRunAtATime, ASecondRunStopsAtOnceChangingNothing) {
  Sandbox sandbox;
  const std::string before = sandbox.Read("sendral/etc/sendrald.conf.template").value_or("");
  {
    bool busy = false;
    uint32_t error = 0;
    // The name must be the one both programs lock, or they would not notice this holder. `held`
    // lives until the end of the block, so every run inside meets the lock, and the last run,
    // outside it, does not.
    const auto held = platform::MachineLock::Take("HallgardSendralSetup", &busy, &error);
    ASSERT_TRUE(held.has_value()) << error;
    const auto config = sandbox.Config(kPw + " -q");
    const auto deconfig = sandbox.Unconfig("-deconfig " + kPw + " -q");
    for (const auto& run : {config, deconfig}) {
      EXPECT_EQ(run.exitCode, 2u) << run.out << run.err;
      EXPECT_TRUE(Contains(run.err, "Another run of znweb_config or znweb_unconfig is in progress")) << run.err;
    }
    // Listing the usage changes nothing: it needs no lock.
    const auto configUsage = sandbox.Config("-?");
    const auto unconfigUsage = sandbox.Unconfig("/?");
    EXPECT_TRUE(Contains(configUsage.out, "\nUsage:  znweb_config   options\n")) << configUsage.err;
    EXPECT_TRUE(Contains(unconfigUsage.out, "\nUsage:  znweb_unconfig   options\n")) << unconfigUsage.err;
    // The unconfiguration program ends its usage listing with 0, while the configuration program
    // ends its own with 2, as the UsageListing case expects.
    EXPECT_EQ(unconfigUsage.exitCode, 0u) << unconfigUsage.err;
    EXPECT_EQ(configUsage.err + unconfigUsage.err, "");
    // No state, no sendrald.conf, no entry run and no service: together these show that the
    // refused runs stopped before their first change.
    EXPECT_EQ(sandbox.Configured(View::Native), std::nullopt);
    EXPECT_FALSE(sandbox.Read("sendral/etc/sendrald.conf").has_value());
    EXPECT_TRUE(sandbox.Runs("rkconf.exe").empty());
    EXPECT_EQ(sandbox.ServiceState(), "absent");
  }
  // The lock goes with its holder.
  const auto config = sandbox.Config(kPw + " -q");
  EXPECT_EQ(config.exitCode, 0u) << config.out << config.err;
}

// The server's installation moved to a folder named `name`; the server
// key's "Path" names it byte for byte. False when the file system cannot
// hold such a name.
bool MoveServerTo(const Sandbox& sandbox, const std::string& name) {
  if (std::rename(sandbox.PathOf("sendral").c_str(), sandbox.PathOf(name).c_str()) != 0) return false;
  std::string path = platform::registry::ReadValue(qx::kServerKey, "Path", View::Native).value_or("");
  // Registry string data can include its closing NUL, which would otherwise stay in the middle of
  // the new path. Without a NUL, find gives npos and the whole text is kept.
  path = path.substr(0, path.find('\0'));
  // The last match is the server's folder. A folder further up may hold the same word: in
  // "/sendral-test/sendral" only the second one is to be changed.
  const auto at = path.rfind("sendral");
  if (at == std::string::npos) return false;
  path.replace(at, std::string("sendral").size(), name);
  return platform::registry::WriteString(qx::kServerKey, "Path", path, View::Native) == 0;
}

// A program planted by someone else: it leaves `marker` behind if it ever runs.
void Plant(const Sandbox& sandbox, const std::string& relative, const std::string& marker) {
  // The single quotes keep spaces in the marker's path together for the shell. The command does
  // nothing but create the empty marker file.
  sandbox.Write(relative, "#!/bin/sh\n: > '" + sandbox.PathOf(marker) + "'\n");
  // Without the execute permission the script could not start at all, and an absent marker would
  // prove nothing.
  std::filesystem::permissions(sandbox.PathOf(relative), std::filesystem::perms::owner_all);
}

// The service must start exactly the stored program: a "Path" whose bytes
// are not UTF-8 is not re-encoded, and one holding a tab is not cut there.
TEST(ConfigureServicePath, ThePlantedLookAlikeNeverRuns) {
  // Each planted path is where a wrong reading of "Path" would lead. The byte E9 read as Latin-1
  // and written as UTF-8 becomes C3 A9, which names the first look-alike's folder. Cutting
  // "send\tral/bin/sendrald.exe" at the tab leaves "send", the second one.
  const struct {
    const char* name;
    std::string folder;
    std::string planted;
  } cases[] = {
      {"Latin1", "sendr\xE9l", "sendr\xC3\xA9l/bin/sendrald.exe"},
      {"Tab", "send\tral", "send"},
  };
  for (const auto& c : cases) {
    Sandbox sandbox;
    // A file system that refuses the name leaves this case out with a note, and the loop goes on
    // to the next.
    if (!MoveServerTo(sandbox, c.folder)) {
      std::cout << c.name << ": the file system holds no such folder name here\n";
      continue;
    }
    Plant(sandbox, c.planted, "planted-ran");
    const auto run = sandbox.Config(kPw + " -q");
    EXPECT_EQ(run.exitCode, 0u) << c.name << "\n" << run.out << run.err;
    // The service must run as well. Without this, a service that never started would also leave no
    // marker and pass the next check.
    EXPECT_EQ(sandbox.ServiceState(), "running") << c.name;
    EXPECT_FALSE(sandbox.Read("planted-ran").has_value()) << c.name << ": the planted program ran";
  }
}

}  // namespace
}  // namespace e2e
