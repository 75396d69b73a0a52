#include "qxsetup/runqxconf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/capture.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/syserror.h"
#include "qxsetup/genwardendconf.h"
#include "qxsetup/keys.h"
#include "qxsetup/qxweb_config.h"
#include "tests/support/testsupport.h"

namespace {

constexpr const char* kKeyPassword = "k3y secret";

std::string ForwardSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The value of the first active "entry = value" line of the stanza, or an
// empty optional.
std::optional<std::string> EntryValue(const std::string& content, const std::string& stanza, const std::string& entry) {
  std::istringstream lines(content);
  std::string line;
  bool inStanza = false;
  while (std::getline(lines, line)) {
    const std::string trimmed = Trim(line);
    if (!trimmed.empty() && trimmed.front() == '[') {
      inStanza = trimmed == "[" + stanza + "]";
      continue;
    }
    const std::size_t equals = trimmed.find('=');
    if (!inStanza || trimmed.empty() || trimmed.front() == '#' || equals == std::string::npos) continue;
    if (Trim(trimmed.substr(0, equals)) == entry) return Trim(trimmed.substr(equals + 1));
  }
  return std::nullopt;
}

using Output = qxtest::Printed;

// A sandbox installation (with a blank in its path) whose server
// configuration file has just been written from its template.
class ServerEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto created =
        platform::capture::Run("\"" + qxtest::BinDir() + "/qx-sandbox\" create \"" + root_.Path() + "/sand box\"");
    ASSERT_TRUE(created && created->exitCode == 0) << (created ? created->err : "qx-sandbox cannot be started");
    ASSERT_TRUE(qx::WriteServerConf(server_ + "/etc/sendrald.conf.template", {"host1", server_, runtime_}, conf_));
  }

  std::string Conf() const { return platform::files::ReadAll(conf_).value_or(""); }
  std::string Entry(const char* stanza, const char* entry) const {
    return EntryValue(Conf(), stanza, entry).value_or("<absent>");
  }
  void Control(const std::string& content) const { root_.Write("sand box/control/rkconf.exe.ctl", content); }
  std::optional<std::string> ConfiguredState() const {
    return platform::registry::ReadValue(qx::kServerKey, "Configured");
  }
  std::string Command(const std::string& tail) const {
    return "\"" + runtime_ + "/sbin/rkconf.exe\" -f \"" + conf_ + "\" setentry " + tail;
  }
  int RunServerGroup() const {
    return RunServerEntries(runtime_.c_str(), server_.c_str(), docRoot_.c_str(), 0, nullptr, 1, "8443", conf_.c_str());
  }

  qxtest::TempDir root_;
  std::string sandbox_ = ForwardSlashes(root_.Path()) + "/sand box";
  qxtest::ScopedEnv systemRoot_{"QX_SYSTEM_ROOT", root_.Path() + "/sand box/system"};
  qxtest::ScopedEnv sandboxEnv_{"QX_SANDBOX", root_.Path() + "/sand box"};
  qxtest::ScopedEnv temp_{"TEMP", root_.Path() + "/sand box/temp"};
  std::string runtime_ = sandbox_ + "/runtime";
  std::string server_ = sandbox_ + "/sendral";
  std::string docRoot_ = server_ + "/www/docs";
  std::string conf_ = server_ + "/etc/sendrald.conf";
};

TEST_F(ServerEntriesTest, QxwebConfigSetsTheSevenEntriesAndMarksWorking) {
  const Output output = qxtest::CaptureOutput([&] {
    return qxweb_config(runtime_.c_str(), server_.c_str(), docRoot_.c_str(), 0, nullptr, 1, "8443", conf_.c_str(),
                        platform::registry::View::Native);
  });
  EXPECT_EQ(output.result, 0);
  EXPECT_EQ(output.err, "");
  EXPECT_EQ(Entry("server", "http"), "no");
  EXPECT_EQ(Entry("server", "http-port"), "80");
  EXPECT_EQ(Entry("server", "https"), "yes");
  EXPECT_EQ(Entry("server", "https-port"), "8443");
  EXPECT_EQ(Entry("content", "doc-root"), docRoot_);
  EXPECT_EQ(Entry("server", "server-root"), server_ + "/www");
  EXPECT_EQ(Entry("ldap", "ldap-server-config"), runtime_ + "/etc/ldap.conf");
  EXPECT_EQ(ConfiguredState(), std::string("Working", 8));
}

TEST_F(ServerEntriesTest, HttpOnWithPortAndHttpsOffWithDefaultPort) {
  EXPECT_EQ(RunServerEntries(runtime_.c_str(), server_.c_str(), docRoot_.c_str(), 1, "8080", 0, nullptr, conf_.c_str()),
            0);
  EXPECT_EQ(Entry("server", "http"), "yes");
  EXPECT_EQ(Entry("server", "http-port"), "8080");
  EXPECT_EQ(Entry("server", "https"), "no");
  EXPECT_EQ(Entry("server", "https-port"), "443");
}

TEST_F(ServerEntriesTest, OneFailingStepIsReportedOnceAndTheOthersRun) {
  Control("exit.https=3\n");
  const Output output = qxtest::CaptureOutput([&] { return RunServerGroup(); });
  EXPECT_EQ(output.result, 1);
  EXPECT_EQ(output.err, Command("server https yes") + "\nrkconf.exe  rc = 1\n");
  EXPECT_EQ(Entry("server", "https-port"), "8443");
  EXPECT_EQ(Entry("ldap", "ldap-server-config"), runtime_ + "/etc/ldap.conf");

  // Every entry is still tried and reported as the group reports it, but the
  // run is told that the server is not configured as asked.
  const Output config = qxtest::CaptureOutput([&] {
    return qxweb_config(runtime_.c_str(), server_.c_str(), docRoot_.c_str(), 0, nullptr, 1, "8443", conf_.c_str(),
                        platform::registry::View::Native);
  });
  EXPECT_NE(config.result, 0);
  EXPECT_EQ(config.err, output.err);
  EXPECT_EQ(ConfiguredState(), std::string("Working", 8));
}

TEST_F(ServerEntriesTest, LdapSslOnAndOff) {
  EXPECT_EQ(EnableLdapSsl(runtime_.c_str(), conf_.c_str(), "C:/keys/ldap client.kdb", "Ldap Label", kKeyPassword), 0);
  EXPECT_EQ(Entry("ldap", "ssl-enabled"), "yes");
  EXPECT_EQ(Entry("ldap", "ssl-keyfile"), "C:/keys/ldap client.kdb");
  EXPECT_EQ(Entry("ldap", "ssl-keyfile-dn"), "Ldap Label");
  EXPECT_EQ(Entry("ldap", "ssl-keyfile-pwd"), kKeyPassword);

  EXPECT_EQ(DisableLdapSsl(runtime_.c_str(), conf_.c_str()), 0);
  EXPECT_EQ(Entry("ldap", "ssl-enabled"), "no");
}

TEST_F(ServerEntriesTest, FailingPasswordStepShowsOnlyTheMask) {
  Control("exit.ssl-keyfile-pwd=1\n");
  root_.Write("sand box/temp/qx_verbose", "");
  qxtest::BoxRecorder boxes;
  const Output output = qxtest::CaptureOutput(
      [&] { return EnableLdapSsl(runtime_.c_str(), conf_.c_str(), "C:/k.kdb", "L", kKeyPassword); });

  EXPECT_EQ(output.result, 1);
  EXPECT_EQ(output.err, Command("ldap ssl-keyfile-pwd ******") + "\nrkconf.exe  rc = 1\n");
  ASSERT_EQ(boxes.Boxes().size(), 4u);
  EXPECT_EQ(boxes.Boxes().back().text, Command("ldap ssl-keyfile-pwd ******"));
  for (const auto& box : boxes.Boxes()) EXPECT_EQ(box.text.find(kKeyPassword), std::string::npos);
}

// A tool that never ran is reported once, by the runner, and never with an
// exit code ("rc = 0" would read like success).
TEST_F(ServerEntriesTest, MissingToolFailsEveryStep) {
  const std::string nowhere = sandbox_ + "/nowhere";
  const Output output = qxtest::CaptureOutput([&] { return DisableLdapSsl(nowhere.c_str(), conf_.c_str()); });
  EXPECT_EQ(output.result, 1);
  const std::string reason = platform::SystemErrorText(platform::kErrorFileNotFound).value_or("");
  EXPECT_EQ(output.err,
            "cannot start \"" + nowhere + "/sbin/rkconf.exe\": " + reason.substr(0, reason.size() - 2) + "\n");
}

TEST_F(ServerEntriesTest, VerboseQxwebConfigShowsProgressAndOneBoxPerTool) {
  root_.Write("sand box/temp/qx_verbose", "");
  qxtest::BoxRecorder boxes;
  qxweb_config(runtime_.c_str(), server_.c_str(), docRoot_.c_str(), 1, "80", 1, "443", conf_.c_str(),
               platform::registry::View::Native);
  ASSERT_EQ(boxes.Boxes().size(), 9u);
  EXPECT_EQ(boxes.Boxes().front().text, "running qxconf");
  EXPECT_EQ(boxes.Boxes()[1].text, Command("server http yes"));
  EXPECT_EQ(boxes.Boxes().back().text, "done with qxweb_config");
}

TEST_F(ServerEntriesTest, QxwebUnconfigWritesNoUnlessKeepingState) {
  root_.Write("sand box/temp/qx_verbose", "");
  ASSERT_EQ(platform::registry::WriteString(qx::kServerKey, "Configured", "Working"), 0u);
  qxtest::BoxRecorder boxes;

  EXPECT_EQ(qxweb_unconfig("host1", runtime_.c_str(), 1, platform::registry::View::Native), 0);
  EXPECT_EQ(ConfiguredState(), std::string("Working", 8));

  EXPECT_EQ(qxweb_unconfig("host1", runtime_.c_str(), 0, platform::registry::View::Native), 0);
  EXPECT_EQ(ConfiguredState(), std::string("No", 3));

  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "shutting down wardend");
}

}  // namespace
