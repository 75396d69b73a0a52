/*
 * Registers and removes a daemon with a copy of the single sign-on tool in a temporary folder,
 * then checks the result, the printed command line and the error text. The fixture points
 * QX_SANDBOX at that folder; tests steer the tool through a control file there and read back its
 * store and its log of arguments. The store lasts from call to call within a test, so the order of
 * registering and removing decides what the tool answers. Two tests need no tool and check the
 * authority lookup and the wording of exit codes directly.
 */
#include "qxsetup/runledrainit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "messages/msgtable.h"
#include "platform/files.h"
#include "sandbox/lib/adminstore.h"
#include "sandbox/lib/sandbox.h"
#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTool = "LedraInit.exe";
constexpr const char* kAdminDn = "cn=SecurityMaster,secAuthority=Default";
// The blank makes quoting matter: a registration succeeds only if the tool receives the password
// as one argument, since a different one ends with error 3.
constexpr const char* kPassword = "s3cret pw";
constexpr const char* kKeyPassword = "k3yPw";
constexpr const char* kDaemon = "sendrald/host1";
// The blank shows up differently in two places: the printed command line has this path in quotes,
// while the tool's log holds it as a plain argument.
constexpr const char* kKeyFile = "C:/keys/ldap client.kdb";

using Output = qxtest::Printed;

// A sandbox with just what the single sign-on tool needs: the tool below
// runtime/sbin, the administrator's password and an empty store folder.
class LedraInitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected error texts come from this table, so it is opened before a test makes its first
    // call.
    win32_catopen(kCatalogName, kMessageTableCount, qx_message_table);
    for (const char* folder : {"runtime/sbin", "manager", "logs", "control"}) {
      fs::create_directories(fs::path(root_.Path()) / folder);
    }
    // Each test gets its own copy, so a test may delete the tool without touching the others.
    fs::copy_file(fs::path(qxtest::BinDir()) / kTool, fs::path(runtime_) / "sbin" / kTool);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without the
    // password.
    ASSERT_TRUE(sandbox::SetAdministratorPassword(root_.Path(), kPassword));
  }

  // Makes the tool end with the given code whatever it would have answered itself. A later call
  // has to replace the earlier line, which the loop over exit codes relies on.
  void ForceExitCode(int code) { root_.Write("control/LedraInit.exe.ctl", "exit=" + std::to_string(code) + "\n"); }

  // An empty optional means the file could not be read; an empty text means the store exists but
  // holds no registration. The tests depend on that difference after a removal.
  std::optional<std::string> Store() const { return platform::files::ReadAll(root_.Path() + "/manager/ledra.db"); }

  std::vector<std::string> LastRun() const {
    const auto runs = sandbox::LoggedRuns(root_.Path(), kTool);
    return runs.empty() ? std::vector<std::string>{} : runs.back();
  }

  // The value after `option` in the last logged run.
  std::string LoggedValue(const std::string& option) const {
    const std::vector<std::string> run = LastRun();
    // Comparing i + 1 with the size avoids an unsigned underflow for an empty run and keeps an
    // option in last place from reading past the end. For a run of one word, 0 + 1 < 1 is false
    // and the result is "<absent>".
    for (std::size_t i = 0; i + 1 < run.size(); ++i) {
      if (run[i] == option) return run[i + 1];
    }
    return "<absent>";
  }

  // The printed result is what the lambda returns, so result, out and err of one call can be
  // checked together. The password is a parameter so that a refusal can be provoked.
  Output Register(const char* adminPassword = kPassword) {
    return qxtest::CaptureOutput(
        [&] { return LedraRegister(runtime_.c_str(), "ldap1", "389", kAdminDn, adminPassword, kDaemon); });
  }

  Output Unregister() {
    return qxtest::CaptureOutput(
        [&] { return LedraUnregister(runtime_.c_str(), "ldap1", "389", kAdminDn, kPassword, kDaemon); });
  }

  // The separators are mixed on purpose of the comparison: runtime_ is joined with a slash, the
  // tool's part with backslashes, just as the command line is printed.
  std::string Program() const { return "\"" + runtime_ + "\\sbin\\LedraInit.exe\""; }

  // The order of these members matters: root_ is built first because the initializers below use
  // its path, and it is destroyed last, after the environment objects.
  qxtest::TempDir root_;
  std::string runtime_ = root_.Path() + "/runtime";
  qxtest::ScopedEnv sandbox_{"QX_SANDBOX", root_.Path()};
  // Both authority variables start out unset, so values from the machine running the tests cannot
  // replace the "Default" in the expected lines.
  qxtest::ScopedEnv authority_{"RK_SECAUTHORITY", std::nullopt};
  qxtest::ScopedEnv suffix_{"RK_SECAUTHORITY_SUFFIX", std::nullopt};
};

TEST(GetSecAuthority, JoinsVariablesWithDefault) {
  struct Case {
    std::optional<std::string> authority, suffix;
    std::string expectedAuthority, expectedSuffix;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, "Default", ""},
      {"Corp", "Dev", "Corp", "Dev"},
      {std::nullopt, "Dev", "Default", "Dev"},
      {"Corp", std::nullopt, "Corp", ""},
  };
  for (const Case& c : cases) {
    qxtest::ScopedEnv authority("RK_SECAUTHORITY", c.authority);
    qxtest::ScopedEnv suffix("RK_SECAUTHORITY_SUFFIX", c.suffix);
    // Starting from a text that no row expects shows that both outputs are written, even where the
    // expected suffix is empty.
    std::string gotAuthority = "unset";
    std::string gotSuffix = "unset";
    GetSecAuthority(&gotAuthority, &gotSuffix);
    EXPECT_EQ(gotAuthority, c.expectedAuthority);
    EXPECT_EQ(gotSuffix, c.expectedSuffix);
  }
}

TEST(LedraInitError, ReportsTableMessagesAndUnknownCodes) {
  // This test has no fixture, so it opens the message table itself.
  win32_catopen(kCatalogName, kMessageTableCount, qx_message_table);
  struct Case {
    int code;
    int result;
    std::string err;
  };
  // Codes 0 and 8 count as success and print nothing. Other codes come back unchanged, with a
  // table text or, as for 12 and -1, the fallback wording; it is the registration that turns them
  // into 4.
  const Case cases[] = {
      {0, 0, ""},
      {8, 0, ""},
      {1, 1, "LedraInit error 1: Invalid Parameters\n"},
      {2, 2, "LedraInit error 2: No LDAP Connection\n"},
      {7, 7, "LedraInit error 7: No Suffix\n"},
      {9, 9, "LedraInit error 9: Ledra Unrecoverable Error\n"},
      {11, 11, "LedraInit error 11: Not Ledra User\n"},
      {12, 12, "LedraInit error 12: unknown exit code\n"},
      {-1, -1, "LedraInit error -1: unknown exit code\n"},
  };
  for (const Case& c : cases) {
    const Output output = qxtest::CaptureOutput([&] { return LedraInitError(c.code); });
    EXPECT_EQ(output.result, c.result) << c.code;
    EXPECT_EQ(output.err, c.err) << c.code;
  }
}

TEST_F(LedraInitTest, RegistersPrintsMaskedLineAndRemoves) {
  const Output registered = Register();
  EXPECT_EQ(registered.result, 0);
  EXPECT_EQ(registered.out, Program() +
                                " -U -u \"cn=SecurityMaster,secAuthority=Default\" -p ******"
                                " -e cn=sendrald/host1,cn=SecurityDaemons,secAuthority=Default -n sendrald/host1 -G 1"
                                " -a cn=SecurityMaster,secauthority=Default -c -d -q -s ldap1 -P 389 -S 1\n");
  EXPECT_EQ(registered.err, "");
  // A registration is one line: the daemon's name, a tab, and the name that was passed with -e.
  EXPECT_EQ(Store(), "sendrald/host1\tcn=sendrald/host1,cn=SecurityDaemons,secAuthority=Default\n");

  const Output removed = Unregister();
  EXPECT_EQ(removed.result, 0);
  EXPECT_EQ(removed.out, Program() +
                             " -D -u \"cn=SecurityMaster,secAuthority=Default\" -p ****** -n sendrald/host1 -q"
                             " -s ldap1 -P 389 -S 1\n");
  // Removing the last registration empties the store but leaves the file, which is why the next
  // registration meets an existing store.
  EXPECT_EQ(Store(), "");

  // The store exists now: the tool answers 8, which still counts as success.
  const Output again = Register();
  EXPECT_EQ(again.result, 0);
  EXPECT_EQ(again.err, "");
}

TEST_F(LedraInitTest, AuthorityFromEnvironmentReachesTheTool) {
  // These objects override the unset variables of the fixture until the test ends. The two values
  // are joined without a separator, so "Corp" and "Dev" give "CorpDev".
  qxtest::ScopedEnv authority("RK_SECAUTHORITY", std::string("Corp"));
  qxtest::ScopedEnv suffix("RK_SECAUTHORITY_SUFFIX", std::string("Dev"));
  EXPECT_EQ(Register().result, 0);
  EXPECT_EQ(LoggedValue("-e"), "cn=sendrald/host1,cn=SecurityDaemons,secAuthority=CorpDev");
  // The -a name follows the environment although the administrator's name handed to Register still
  // says Default.
  EXPECT_EQ(LoggedValue("-a"), "cn=SecurityMaster,secauthority=CorpDev");
}

TEST_F(LedraInitTest, ToolExitCodesGiveResultAndMessage) {
  struct Case {
    int exitCode;
    int result;
    std::string err;
  };
  const Case cases[] = {
      {0, 0, ""},
      {8, 0, ""},
      {2, 4, "LedraInit error 2: No LDAP Connection\n"},
      {12, 4, "LedraInit error 12: unknown exit code\n"},
  };
  for (const Case& c : cases) {
    // The forced code also hides the state of the store; otherwise registering the same daemon
    // again would end with error 4.
    ForceExitCode(c.exitCode);
    const Output output = Register();
    EXPECT_EQ(output.result, c.result) << c.exitCode;
    EXPECT_EQ(output.err, c.err) << c.exitCode;
  }
}

TEST_F(LedraInitTest, RealFailuresOfTheToolAreReported) {
  const Output wrongPassword = Register("wrong");
  EXPECT_EQ(wrongPassword.result, 4);
  EXPECT_EQ(wrongPassword.err, "LedraInit error 3: Not Authorized\n");

  // This success also shows that the refused attempt left no registration behind, as a second one
  // for the same daemon is rejected.
  EXPECT_EQ(Register().result, 0);
  const Output twice = Register();
  EXPECT_EQ(twice.result, 4);
  EXPECT_EQ(twice.err, "LedraInit error 4: Object Exists\n");
}

TEST_F(LedraInitTest, RemovalIsSilentAndAlwaysSucceeds) {
  const Output nothingRegistered = Unregister();
  EXPECT_EQ(nothingRegistered.result, 0);
  EXPECT_EQ(nothingRegistered.err, "");

  // Even an exit code that would fail a registration leaves the result of a removal at 0.
  ForceExitCode(9);
  EXPECT_EQ(Unregister().result, 0);
}

// The runner's one line names the tool; no table message, no exit code.
TEST_F(LedraInitTest, ToolThatCannotStartFailsWithoutTableMessage) {
  fs::remove(fs::path(runtime_) / "sbin" / kTool);
  const Output output = Register();
  EXPECT_EQ(output.result, 4);
  // Only the start of the line is compared exactly, because the reason after the colon is left
  // open here.
  const std::string head = "cannot start \"" + runtime_ + "\\sbin\\" + kTool + "\": ";
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(output.err.rfind(head, 0), 0u) << output.err;
  // The first line feed must also be the last character, which means exactly one line. For an
  // empty text both sides would be npos, but the prefix check above rules that out.
  EXPECT_EQ(output.err.find('\n'), output.err.size() - 1) << output.err;
  // The masked command line is printed even though the tool could not be started.
  EXPECT_NE(output.out.find(" -p ****** "), std::string::npos);

  EXPECT_EQ(Unregister().result, 0);
}

TEST_F(LedraInitTest, SslFormsWithAndWithoutLabel) {
  const std::string registerHead = Program() +
                                   " -U -u \"cn=SecurityMaster,secAuthority=Default\" -p ******"
                                   " -e cn=sendrald/host1,cn=SecurityDaemons,secAuthority=Default -n sendrald/host1"
                                   " -G 1 -a cn=SecurityMaster,secauthority=Default -c -d -q -s ldap1 -P 636"
                                   " -S 2 -K \"C:/keys/ldap client.kdb\" -k ******";
  const std::string removeHead = Program() +
                                 " -D -u \"cn=SecurityMaster,secAuthority=Default\" -p ****** -n sendrald/host1 -q"
                                 " -s ldap1 -P 636 -S 2 -K \"C:/keys/ldap client.kdb\" -k ******";
  struct Case {
    const char* label;
    std::string suffix;
  };
  // An empty label and a null one are treated alike: the -l option is left out altogether.
  const Case cases[] = {{"Lbl", " -l Lbl\n"}, {"", "\n"}, {nullptr, "\n"}};
  for (const Case& c : cases) {
    // Removing comes first so that each round's registration finds the daemon free. In the first
    // round there is nothing to remove, which a removal accepts.
    const Output removed = qxtest::CaptureOutput([&] {
      return LedraUnregisterSsl(runtime_.c_str(), "ldap1", "636", kAdminDn, kPassword, kDaemon, kKeyFile, kKeyPassword,
                                c.label);
    });
    EXPECT_EQ(removed.out, removeHead + c.suffix);
    EXPECT_EQ(LoggedValue("-k"), "******");  // the tool's log keeps no password either

    const Output registered = qxtest::CaptureOutput([&] {
      return LedraRegisterSsl(runtime_.c_str(), "ldap1", "636", kAdminDn, kPassword, kDaemon, kKeyFile, kKeyPassword,
                              c.label);
    });
    EXPECT_EQ(registered.result, 0);
    EXPECT_EQ(registered.out, registerHead + c.suffix);
    EXPECT_EQ(LoggedValue("-K"), kKeyFile);
    EXPECT_EQ(LoggedValue("-l"), c.suffix == "\n" ? "<absent>" : "Lbl");
  }
}

TEST_F(LedraInitTest, PasswordsReachNoOutput) {
  const Output output = qxtest::CaptureOutput([&] {
    // The lambda returns the second call's result, but the output of both calls is captured. The
    // removal uses the right password and the registration a wrong one, so a successful run and a
    // refusal are both searched for passwords.
    LedraUnregisterSsl(runtime_.c_str(), "ldap1", "636", kAdminDn, kPassword, kDaemon, kKeyFile, kKeyPassword, "L");
    return LedraRegisterSsl(runtime_.c_str(), "ldap1", "636", kAdminDn, "wrong", kDaemon, kKeyFile, kKeyPassword, "L");
  });
  const std::string log = platform::files::ReadAll(root_.Path() + "/logs/LedraInit.exe.log").value_or("");
  for (const std::string& text : {output.out, output.err, log}) {
    EXPECT_EQ(text.find(kPassword), std::string::npos) << text;
    EXPECT_EQ(text.find("wrong"), std::string::npos) << text;
    EXPECT_EQ(text.find(kKeyPassword), std::string::npos) << text;
  }
}

}  // namespace
