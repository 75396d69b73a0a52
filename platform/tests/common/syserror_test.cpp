/*
 * Checks three steps a system error takes on its way to a reader: the text looked up for a code,
 * the file name put in place of its inserts, and the same text cut down to one line. The first
 * test takes texts as the system gives them, line end included. The second fills fixed templates
 * directly, then goes through the lookup with a name. The third compares both forms of one code,
 * so the line stays tied to the full text.
 */
#include "platform/syserror.h"

#include <gtest/gtest.h>

#include <string>

TEST(SystemErrorText, KnownCodesEndWithALineEnd) {
  for (uint32_t code : {platform::kErrorFileNotFound, platform::kErrorAccessDenied, platform::kErrorServiceExists}) {
    const auto text = platform::SystemErrorText(code);
    ASSERT_TRUE(text.has_value()) << code;
    // Three characters are the line end and at least one character of message.
    EXPECT_GE(text->size(), 3u);
    EXPECT_EQ(text->substr(text->size() - 2), "\r\n") << code;
  }
  // An unknown code gives no value, which a caller can tell from an empty text.
  EXPECT_EQ(platform::SystemErrorText(0x2000DEADu), std::nullopt);
}

// A system text names what failed through its inserts; none reaches a reader
// unfilled.
TEST(SystemErrorText, InsertsAreFilledForTheReader) {
  const struct {
    const char* text;
    const char* filled;
  } cases[] = {
      {"%1 is not a valid Win32 application.\r\n", "C:/wc \xCE\xA9/tlsbind.exe is not a valid Win32 application.\r\n"},
      {"Fehlerhaftes EXE-Format f\xC3\xBCr %1.", "Fehlerhaftes EXE-Format f\xC3\xBCr C:/wc \xCE\xA9/tlsbind.exe."},
      {"%1!s! and %2 and %10", "C:/wc \xCE\xA9/tlsbind.exe and  and "},
      {"100%% done, 50% left, ends in %", "100%% done, 50% left, ends in %"},
      {"no inserts", "no inserts"},
  };
  // Only the first insert has a value here, so %2 and %10 become empty; %10 is read as insert ten,
  // not as %1 followed by a zero.
  for (const auto& c : cases) {
    EXPECT_EQ(platform::FillSystemInserts(c.text, "C:/wc \xCE\xA9/tlsbind.exe"), c.filled) << c.text;
  }
  const auto text = platform::SystemErrorText(platform::kErrorBadExeFormat, "tool.exe");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->find("%1"), std::string::npos) << *text;
  EXPECT_NE(text->find("tool.exe"), std::string::npos) << *text;
}

// A report of ours carries the system's text as one line of its own.
TEST(SystemErrorText, AsOneLineItEndsWithoutLineEndOrBlank) {
  for (uint32_t code : {platform::kErrorFileNotFound, platform::kErrorAccessDenied, platform::kErrorBadExeFormat}) {
    const auto text = platform::SystemErrorText(code, "tool.exe");
    const auto line = platform::SystemErrorLine(code, "tool.exe");
    ASSERT_TRUE(text && line) << code;
    ASSERT_FALSE(line->empty()) << code;
    // Searching backwards from position 0 can match only at the start, so the line must be a
    // prefix of the full text.
    EXPECT_EQ(text->rfind(*line, 0), 0u) << code;
    EXPECT_EQ(line->find_first_of("\r\n"), std::string::npos) << *line;
    EXPECT_NE(line->back(), ' ') << *line;
  }
  EXPECT_EQ(platform::SystemErrorLine(0x2000DEADu, "tool.exe"), std::nullopt);
}
