/*
 * Draws many random passwords from GeneratePassword and checks their length, alphabet and spread.
 */
#include "qxsetup/genpass.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "qxsetup/heap_text.h"

namespace {

// The smart pointer takes over the returned buffer. A null result is recorded as a failure and
// becomes an empty string, which the length check then rejects.
std::string Generate() {
  const qx::unique_text password(GeneratePassword());
  EXPECT_NE(password, nullptr);
  return password ? password.get() : "";
}

TEST(GeneratePassword, LengthsEightToTwentyAllOccurAndOnlyTheAlphabetIsUsed) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
  std::set<std::size_t> lengths;
  std::set<char> characters;
  for (int i = 0; i < 2000; ++i) {
    const std::string password = Generate();
    ASSERT_GE(password.size(), 8u);
    ASSERT_LE(password.size(), 20u);
    ASSERT_EQ(password.find_first_not_of(alphabet), std::string::npos) << password;
    lengths.insert(password.size());
    characters.insert(password.begin(), password.end());
  }
  // From 8 to 20 inclusive there are 20 - 8 + 1 = 13 lengths. Evenly spread they average 14, hence
  // 14 * 2000 = 28000 characters.
  EXPECT_EQ(lengths.size(), 13u);
  // About 28000 draws from 62 characters: each one shows up.
  EXPECT_EQ(characters.size(), alphabet.size());
}

TEST(GeneratePassword, TwoInARowDiffer) { EXPECT_NE(Generate(), Generate()); }

}  // namespace
