#include "messages/display.h"

#include <gtest/gtest.h>

#include <vector>

#include "messages/msgtable.h"
#include "tests/support/testsupport.h"

TEST(MessageTable, HasEveryNumberInOrderAndEndRecord) {
  // The last entry is the end record, so the loop stops one short of it: entry 0 must hold number
  // 1.
  for (int i = 0; i < kMessageTableCount - 1; ++i) {
    EXPECT_EQ(qx_message_table[i].number, i + 1);
    EXPECT_NE(qx_message_table[i].text, nullptr);
  }
  EXPECT_EQ(qx_message_table[kMessageTableCount - 1].number, 0);
  EXPECT_EQ(qx_message_table[kMessageTableCount - 1].text, nullptr);
}

namespace {

class DisplayMessage : public ::testing::Test {
 protected:
  void SetUp() override {
    path_.emplace("NLSPATH", noCatalog_.Path() + "/%N");
    ASSERT_EQ(win32_catopen(kCatalogName, kMessageTableCount, qx_message_table), 0);
  }
  void TearDown() override {
    win32_catclose();
    // The flag is shared by the process and would otherwise silence the boxes of later tests.
    qx_silent = 0;
  }

  // Declared before path_, so it is destroyed after the variable that points at it.
  qxtest::TempDir noCatalog_;
  std::optional<qxtest::ScopedEnv> path_;
};

}  // namespace

TEST_F(DisplayMessage, ShowsStandardErrorAndAWarningBox) {
  qxtest::BoxRecorder boxes;
  EXPECT_EQ(qxtest::CaptureOutput([] { display_message("User registry could not be detected"); }).err,
            "\nUser registry could not be detected\n");
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  const platform::msgbox::Box& box = boxes.Boxes()[0];
  EXPECT_EQ(box.text, "User registry could not be detected");
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.buttons, platform::msgbox::Buttons::Ok);
  EXPECT_EQ(box.icon, platform::msgbox::Icon::Warning);
  EXPECT_TRUE(box.topmost);
}

TEST_F(DisplayMessage, SilentFlagKeepsItToStandardError) {
  qxtest::BoxRecorder boxes;
  qx_silent = 1;
  EXPECT_EQ(qxtest::CaptureOutput([] { display_message("\nError:  Required flag -m was not specified.\n"); }).err,
            "\n\nError:  Required flag -m was not specified.\n\n");
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(DiagnosticBox, ShownOnlyInVerboseMode) {
  qxtest::BoxRecorder boxes;
  ShowDiagnosticBox(0, "checking user registry type");
  EXPECT_TRUE(boxes.Boxes().empty());
  ShowDiagnosticBox(1, "checking user registry type");
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, "debug");
  EXPECT_EQ(boxes.Boxes()[0].icon, platform::msgbox::Icon::Information);
  EXPECT_TRUE(boxes.Boxes()[0].topmost);
}
