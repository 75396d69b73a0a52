/*
 * Captures both output streams to check that PrintSystemError puts the label on one and the
 * system's text on the other, and stays silent when the system has no text for the code.
 */
#include "qxsetup/error.h"

#include <gtest/gtest.h>

#include "platform/syserror.h"

namespace {

TEST(PrintSystemError, PrintsTheLabelOnStandardOutputAndTheTextOnStandardError) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  PrintSystemError("OpenService", platform::kErrorAccessDenied);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, " OpenService()....\n");
  // The system's own wording (Wine words some texts differently).
  const auto text = platform::SystemErrorText(platform::kErrorAccessDenied);
  // The comparison below dereferences text, so the test stops here if the system has none.
  ASSERT_TRUE(text);
  EXPECT_EQ(err, "  " + *text + "\n");
}

TEST(PrintSystemError, PrintsNothingForACodeWithoutText) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  PrintSystemError("StartService", 0x2000ABCDul);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
