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
  ASSERT_EQ(platform::registry::WriteString(qx::kServerKey, "Configured", "Working", platform::registry::View::Native),
            0u);
  qxtest::BoxRecorder boxes;

  EXPECT_EQ(qxweb_unconfig("host1", runtime_.c_str(), 1, platform::registry::View::Native), 0);
  EXPECT_EQ(ConfiguredState(), std::string("Working", 8));

  EXPECT_EQ(qxweb_unconfig("host1", runtime_.c_str(), 0, platform::registry::View::Native), 0);
  EXPECT_EQ(ConfiguredState(), std::string("No", 3));

  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "shutting down wardend");
}

// A state that cannot be recorded is said, naming the state, and counted as
// a failure: a caller must never take "not recorded" for "done". Here the
// server's key is gone, and a write never creates a key.
class StateWriteFailure;

struct StateWriteCase {
  const char* name;
  int (*call)(const StateWriteFailure&);
  int result;
  const char* stateNamed;  // null: nothing is written, so nothing is said
  friend void PrintTo(const StateWriteCase& c, std::ostream* os) { *os << c.name; }
};

class StateWriteFailure : public ServerEntriesTest, public ::testing::WithParamInterface<StateWriteCase> {
 public:
  int Configure() const {
    return qxweb_config(runtime_.c_str(), server_.c_str(), docRoot_.c_str(), 0, nullptr, 1, "8443", conf_.c_str(),
                        platform::registry::View::Native);
  }
  int Unconfigure(int keepState) const {
    return qxweb_unconfig("host1", runtime_.c_str(), keepState, platform::registry::View::Native);
  }
};

TEST_P(StateWriteFailure, IsSaidAndCounted) {
  const StateWriteCase& c = GetParam();
  const std::string confBefore = Conf();
  ASSERT_EQ(platform::registry::DeleteKeyTree(qx::kServerKey, platform::registry::View::Native), 0u);
  qxtest::BoxRecorder boxes;
  const Output output = qxtest::CaptureOutput([&] { return c.call(*this); });
  EXPECT_EQ(output.result, c.result);
  if (c.stateNamed == nullptr) {
    EXPECT_EQ(output.err, "");
  } else {
    const std::string said = "The installation state \"" + std::string(c.stateNamed) + "\" could not be recorded";
    EXPECT_NE(output.err.find(said), std::string::npos) << output.err;
  }
  // Without the state "Working" no entry is set: the next run starts over
  // from a file that nothing else has touched.
  EXPECT_EQ(Conf(), confBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, StateWriteFailure,
    ::testing::Values(StateWriteCase{"WorkingBeforeTheEntries",
                                     [](const StateWriteFailure& t) { return t.Configure(); }, 1, "Working"},
                      StateWriteCase{"NoAtTheEnd", [](const StateWriteFailure& t) { return t.Unconfigure(0); }, 1,
                                     "No"},
                      StateWriteCase{"NoneWhenTheStateIsKept",
                                     [](const StateWriteFailure& t) { return t.Unconfigure(1); }, 0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
