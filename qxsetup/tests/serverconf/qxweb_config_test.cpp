// The entry points around the server's configuration entries: the
// installation state they record, and their progress in verbose mode.
#include "qxsetup/qxweb_config.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"
#include "qxsetup/keys.h"
#include "qxsetup/tests/serverconf/server_entries.h"
#include "tests/support/testsupport.h"

namespace {

using Output = qxtest::Printed;
using qxtest::ServerEntriesTest;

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
