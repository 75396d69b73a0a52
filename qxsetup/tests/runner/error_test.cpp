#include "qxsetup/error.h"

#include <gtest/gtest.h>

#include "platform/syserror.h"
#include "tests/support/testsupport.h"

namespace {

TEST(PrintSystemError, PrintsTheLabelOnStandardOutputAndTheTextOnStandardError) {
  const qxtest::Printed printed =
      qxtest::CaptureOutput([] { PrintSystemError("OpenService", platform::kErrorAccessDenied); });
  const std::string& out = printed.out;
  const std::string& err = printed.err;
  EXPECT_EQ(out, " OpenService()....\n");
  // The system's own wording (Wine words some texts differently).
  const auto text = platform::SystemErrorText(platform::kErrorAccessDenied);
  ASSERT_TRUE(text);
  EXPECT_EQ(err, "  " + *text + "\n");
}

TEST(PrintSystemError, PrintsNothingForACodeWithoutText) {
  const qxtest::Printed printed = qxtest::CaptureOutput([] { PrintSystemError("StartService", 0x2000ABCDul); });
  EXPECT_EQ(printed.out, "");
  EXPECT_EQ(printed.err, "");
}

}  // namespace
