/*
 * Pins the exact text that sdazn_report and sdazn_report_text write to standard error: a header
 * line, then the messages of the response. Responses come from the fake library and stay owned by
 * the test, which releases them after the check.
 */
#include <optional>
#include <string>
#include <vector>

#include "config/sdconfig.h"
#include "config/tests/admin_fixture.h"
#include "tests/support/testsupport.h"

namespace {

struct ReportCase {
  const char* format;
  const char* argument;
  // An engaged but empty vector is a separate case: a response exists but has no messages, so the
  // header stands alone.
  std::optional<std::vector<std::string>> messages;  // empty: no response at all
  std::string expected;
};

class ReportTest : public AdminTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportTest, WritesHeaderLineThenEachMessage) {
  const ReportCase& c = GetParam();
  qxadmin_response* response = c.messages ? fakeadmin::MakeResponse(0, *c.messages) : nullptr;
  sdazn_report(c.format, c.argument, response);
  EXPECT_EQ(Stderr(), c.expected);
  qxadmin_free(response);
}

// A message is written as newline, text, newline. After a header that shows as a blank line;
// without one the output starts with a bare newline, as in "\nLogin refused.\n".
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportTest,
    ::testing::Values(ReportCase{"qxadmin_acl_create(%s)", "default-sendral",
                                 std::vector<std::string>{"first", "second"},
                                 "qxadmin_acl_create(default-sendral)\n\nfirst\n\nsecond\n"},
                      // A refused login: no header, only the response's message.
                      ReportCase{nullptr, nullptr, std::vector<std::string>{"Login refused."}, "\nLogin refused.\n"},
                      ReportCase{"qxadmin_protobj_delete(%s)", "/Sendral/host1", std::vector<std::string>{},
                                 "qxadmin_protobj_delete(/Sendral/host1)\n"},
                      ReportCase{"Out of memory.", nullptr, std::nullopt, "Out of memory.\n"},
                      ReportCase{nullptr, nullptr, std::nullopt, ""}));

TEST_F(AdminTest, ReportTextKeepsTheEstablishedWording) {
  qxadmin_response* response = fakeadmin::MakeResponse(0, {"m"});
  sdazn_report_text("qxadmin_acl_setunuath()", response);
  EXPECT_EQ(Stderr(), "qxadmin_acl_setunuath()\n\nm\n");
  qxadmin_free(response);
}

TEST_F(AdminTest, ReportNeverWritesToStandardOutput) {
  // Takes standard output only, so the fixture still receives the error text and the last check
  // proves that the report was written at all.
  qxtest::OutputCapture stdoutCapture(qxtest::OutputCapture::Streams::kStdout);
  qxadmin_response* response = fakeadmin::MakeResponse(0, {"m"});
  sdazn_report("qxadmin_acl_create(%s)", "default-sendral", response);
  qxadmin_free(response);
  EXPECT_EQ(stdoutCapture.Take().out, "");
  EXPECT_EQ(Stderr(), "qxadmin_acl_create(default-sendral)\n\nm\n");
}

}  // namespace
