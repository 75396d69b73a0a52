/*
 * Checks that random draws keep to their bound and reach every value below it, and that system
 * error texts end as Windows ends them.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/random.h"
#include "platform/syserror.h"

TEST(Random, DrawsStayBelowTheBoundAndVary) {
  std::set<uint32_t> seen;
  for (int i = 0; i < 200; ++i) {
    uint32_t draw = 99;
    ASSERT_TRUE(platform::RandomBelow(7, &draw));
    EXPECT_LT(draw, 7u);
    seen.insert(draw);
  }
  // Even draws would miss one of the seven values in 200 tries with a chance of only about 3 in
  // 10^13.
  EXPECT_EQ(seen.size(), 7u);
  uint32_t unused = 0;
  EXPECT_FALSE(platform::RandomBelow(0, &unused));
}

TEST(SystemErrorText, KnownCodesEndWithALineEnd) {
  for (uint32_t code : {platform::kErrorFileNotFound, platform::kErrorAccessDenied, platform::kErrorServiceExists}) {
    const auto text = platform::SystemErrorText(code);
    ASSERT_TRUE(text.has_value()) << code;
    EXPECT_GE(text->size(), 3u);
    EXPECT_EQ(text->substr(text->size() - 2), "\r\n") << code;
  }
  // Bit 29 marks application-defined codes, so the system has no text for this one.
  EXPECT_EQ(platform::SystemErrorText(0x2000DEADu), std::nullopt);
}
