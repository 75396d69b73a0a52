/*
 * Draws 200 times below 7, expecting all seven values to turn up, and expects a bound of zero to
 * be refused.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <set>

TEST(Random, DrawsStayBelowTheBoundAndVary) {
  std::set<uint32_t> seen;
  for (int i = 0; i < 200; ++i) {
    uint32_t draw = 99;
    ASSERT_TRUE(platform::RandomBelow(7, &draw));
    EXPECT_LT(draw, 7u);
    seen.insert(draw);
  }
  EXPECT_EQ(seen.size(), 7u);
  uint32_t unused = 0;
  EXPECT_FALSE(platform::RandomBelow(0, &unused));
}
