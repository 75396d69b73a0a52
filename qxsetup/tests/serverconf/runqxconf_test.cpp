/*
 * Sets groups of server and LDAP entries through rkconf.exe and checks them by reading the
 * configuration file back or by comparing the captured error text. Each test starts from the
 * fixture's newly written file. A failing step does not stop the later ones: the group goes on,
 * returns 1 and reports the failed step's command line with the password masked. Failures are
 * provoked through the tool's control file or by naming a runtime folder that does not exist.
 */
#include "qxsetup/runqxconf.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/syserror.h"
#include "qxsetup/keys.h"
#include "qxsetup/qxweb_config.h"
#include "qxsetup/tests/serverconf/server_entries.h"
#include "tests/support/testsupport.h"

namespace {

using Output = qxtest::Printed;
using qxtest::ServerEntriesTest;

// The blank shows that the password travels as a single argument, since it is read back whole from
// the file.
constexpr const char* kKeyPassword = "k3y secret";

TEST_F(ServerEntriesTest, HttpOnWithPortAndHttpsOffWithDefaultPort) {
  // The null port stands for no choice, and the default 443 is written even though HTTPS is off.
  EXPECT_EQ(RunServerEntries(runtime_.c_str(), server_.c_str(), docRoot_.c_str(), 1, "8080", 0, nullptr, conf_.c_str()),
            0);
  EXPECT_EQ(Entry("server", "http"), "yes");
  EXPECT_EQ(Entry("server", "http-port"), "8080");
  EXPECT_EQ(Entry("server", "https"), "no");
  EXPECT_EQ(Entry("server", "https-port"), "443");
}

TEST_F(ServerEntriesTest, OneFailingStepIsReportedOnceAndTheOthersRun) {
  // The control line names one entry, so setting https fails while the neighbouring https-port
  // step still succeeds.
  Control("exit.https=3\n");
  const Output output = qxtest::CaptureOutput([&] { return RunServerGroup(); });
  EXPECT_EQ(output.result, 1);
  // The report gives rc = 1 although the tool was told to end with 3.
  EXPECT_EQ(output.err, Command("server https yes") + "\nrkconf.exe  rc = 1\n");
  EXPECT_EQ(Entry("server", "https-port"), "8443");
  EXPECT_EQ(Entry("ldap", "ldap-server-config"), runtime_ + "/etc/ldap.conf");

  // Every entry is still tried and reported as the group reports it, but the
  // run is told that the server is not configured as asked.
  const Output config = qxtest::CaptureOutput([&] {
    // The arguments match those of RunServerGroup, which makes the two error texts comparable word
    // for word.
    return qxweb_config(runtime_.c_str(), server_.c_str(), docRoot_.c_str(), 0, nullptr, 1, "8443", conf_.c_str(),
                        platform::registry::View::Native);
  });
  EXPECT_NE(config.result, 0);
  EXPECT_EQ(config.err, output.err);
  // The length 8 takes in the terminating zero after the seven letters, because the registry value
  // is compared with its raw bytes.
  EXPECT_EQ(ConfiguredState(), std::string("Working", 8));
}

TEST_F(ServerEntriesTest, LdapSslOnAndOff) {
  EXPECT_EQ(EnableLdapSsl(runtime_.c_str(), conf_.c_str(), "C:/keys/ldap client.kdb", "Ldap Label", kKeyPassword), 0);
  EXPECT_EQ(Entry("ldap", "ssl-enabled"), "yes");
  EXPECT_EQ(Entry("ldap", "ssl-keyfile"), "C:/keys/ldap client.kdb");
  EXPECT_EQ(Entry("ldap", "ssl-keyfile-dn"), "Ldap Label");
  EXPECT_EQ(Entry("ldap", "ssl-keyfile-pwd"), kKeyPassword);

  // Switching off sets just ssl-enabled; the key file, label and password are not part of this
  // group.
  EXPECT_EQ(DisableLdapSsl(runtime_.c_str(), conf_.c_str()), 0);
  EXPECT_EQ(Entry("ldap", "ssl-enabled"), "no");
}

TEST_F(ServerEntriesTest, FailingPasswordStepShowsOnlyTheMask) {
  Control("exit.ssl-keyfile-pwd=1\n");
  // With this file in the TEMP folder, the steps also show their command lines in message boxes,
  // which must be masked too.
  root_.Write("sand box/temp/qx_verbose", "");
  qxtest::BoxRecorder boxes;
  const Output output = qxtest::CaptureOutput(
      [&] { return EnableLdapSsl(runtime_.c_str(), conf_.c_str(), "C:/k.kdb", "L", kKeyPassword); });

  EXPECT_EQ(output.result, 1);
  EXPECT_EQ(output.err, Command("ldap ssl-keyfile-pwd ******") + "\nrkconf.exe  rc = 1\n");
  // Four boxes stand for the four steps of EnableLdapSsl, with the password last. The check is
  // fatal because back() needs a box to exist.
  ASSERT_EQ(boxes.Boxes().size(), 4u);
  EXPECT_EQ(boxes.Boxes().back().text, Command("ldap ssl-keyfile-pwd ******"));
  for (const auto& box : boxes.Boxes()) EXPECT_EQ(box.text.find(kKeyPassword), std::string::npos);
}

// A tool that never ran is reported once, by the runner, and never with an
// exit code ("rc = 0" would read like success); the step's masked command
// line follows, so that each report names the entry that was not set.
TEST_F(ServerEntriesTest, MissingToolFailsEveryStepAndNamesIt) {
  const std::string nowhere = sandbox_ + "/nowhere";
  const std::string reason = platform::SystemErrorText(platform::kErrorFileNotFound).value_or("");
  // The runner's line holds the system's text without its last two characters, followed by a
  // single line feed. If the text were empty, the subtraction would wrap round and substr would
  // still return an empty text.
  const std::string cannotStart =
      "cannot start \"" + nowhere + "/sbin/rkconf.exe\": " + reason.substr(0, reason.size() - 2) + "\n";
  // Command() of the fixture always names the real runtime folder, so the line is built here for
  // the missing one.
  const auto entryLine = [&](const std::string& tail) {
    return "\"" + nowhere + "/sbin/rkconf.exe\" -f \"" + conf_ + "\" setentry " + tail + "\n";
  };
  const struct {
    const char* group;
    std::function<int()> run;
    // The entries stand in the order of the steps, and blanks inside them count, such as the one
    // after the quoted key file.
    std::vector<std::string> entries;
  } cases[] = {
      {"ssl off", [&] { return DisableLdapSsl(nowhere.c_str(), conf_.c_str()); }, {"ldap ssl-enabled no"}},
      {"ssl on",
       [&] { return EnableLdapSsl(nowhere.c_str(), conf_.c_str(), "C:/k.kdb", "L", kKeyPassword); },
       {"ldap ssl-enabled yes", "ldap ssl-keyfile \"C:/k.kdb\" ", "ldap ssl-keyfile-dn \"L\"",
        "ldap ssl-keyfile-pwd ******"}},
      {"server",
       [&] {
         return RunServerEntries(nowhere.c_str(), server_.c_str(), docRoot_.c_str(), 1, "80", 1, "443", conf_.c_str());
       },
       {"server http yes", "server http-port 80", "server https yes", "server https-port 443",
        "content doc-root \"" + docRoot_ + "\"", "server server-root \"" + server_ + "/www\"",
        "ldap ldap-server-config \"" + nowhere + "/etc/ldap.conf\""}},
  };
  for (const auto& c : cases) {
    const Output output = qxtest::CaptureOutput(c.run);
    EXPECT_EQ(output.result, 1) << c.group;
    std::string expected;
    // Each step adds two lines, the runner's reason and then its own command line, so "ssl on"
    // with four entries expects eight lines.
    for (const std::string& entry : c.entries) expected += cannotStart + entryLine(entry);
    EXPECT_EQ(output.err, expected) << c.group;
    EXPECT_EQ(output.err.find(kKeyPassword), std::string::npos) << c.group;
  }
}

}  // namespace
