/*
 * Checks how missing administrator rights are reported, first with made-up answers and then with
 * those of the real machine. The first test puts its own query in place and compares the result,
 * the error output and the recorded boxes with the text built for the same rights. The query is
 * state shared by the whole process, so the fixture resets it after each test.
 */
#include "qxsetup/adminrights.h"

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

class AdminRights : public ::testing::Test {
 protected:
  ~AdminRights() override { SetAdministratorRightsQuery(nullptr); }
  qxtest::BoxRecorder boxes_;
};

TEST_F(AdminRights, EachMissingRightIsNamedAndStopsTheRun) {
  const struct {
    AdministratorRights rights;
    int result;
    std::vector<const char*> named;
  } cases[] = {
      {{true, true}, 1, {}},
      {{false, true}, 0, {"write the registry key HKEY_LOCAL_MACHINE\\SOFTWARE\\Quenmar\\Hallgard Sendral\\4.1"}},
      {{true, false}, 0, {"create and delete Windows services"}},
      {{false, false}, 0, {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Quenmar\\Hallgard Sendral\\4.1", "Windows services"}},
  };
  for (const auto& c : cases) {
    // The query refers to this round's case and must not be called once the loop is over; the next
    // round replaces it, and the fixture's destructor drops the last one.
    SetAdministratorRightsQuery([&] { return c.rights; });
    const qxtest::Printed check = qxtest::CaptureOutput(CheckAdministratorRights);
    EXPECT_EQ(check.result, c.result);
    const std::string& err = check.err;
    const std::string text = MissingRightsText(c.rights);
    if (c.result == 1) {
      EXPECT_EQ(err, "");
      EXPECT_EQ(text, "");
      continue;
    }
    EXPECT_EQ(err, "\n" + text + "\n");
    EXPECT_EQ(text.find("Administrator rights are required."), 0u) << text;
    for (const char* part : c.named) EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  // Three of the four cases lack a right, and each adds one box; the case with both rights adds
  // none, so the first box belongs to {false, true}.
  ASSERT_EQ(boxes_.Boxes().size(), 3u);
  EXPECT_EQ(boxes_.Boxes()[0].text, MissingRightsText({false, true}));
}

// The machine running the tests has the rights the tests themselves use.
TEST_F(AdminRights, TheSystemQueryFindsTheRightsOfThisMachine) {
  qxtest::TempDir system;
  qxtest::ScopedEnv root("QX_SYSTEM_ROOT", system.Path());
  const qxtest::Printed check = qxtest::CaptureOutput(CheckAdministratorRights);
  EXPECT_EQ(check.result, 1);
  EXPECT_EQ(check.err, "");
}

}  // namespace
