/*
 * Checks key derivation, the keyed hash, the string comparison and the hex coding against fixed
 * expected results. Derived bytes pass through ToHex before they are compared, so a mistake there
 * would also show in the PBKDF2 and HMAC cases; the hex cases pin it down with literal bytes. The
 * tests share no state and can run in any order.
 */
#include "platform/crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::crypto::FromHex;
using platform::crypto::ToHex;

// The derived text is lower-case hex, 64 digits for the 32 bytes requested below.
struct Vector {
  const char* password;
  const char* salt;
  uint32_t iterations;
  const char* derived;
};

// Published PBKDF2-HMAC-SHA256 test vectors: both backends must agree on
// them, or a hash stored on one system would not verify on the other.
TEST(Pbkdf2Sha256, MatchesPublishedVectors) {
  const Vector vectors[] = {
      {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
      {"password", "salt", 2, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
      {"password", "salt", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
  };
  for (const Vector& v : vectors) {
    const auto key = platform::crypto::Pbkdf2Sha256(v.password, v.salt, v.iterations, 32);
    // Must stop the test here: the next line dereferences the optional, which is undefined when it
    // is empty.
    ASSERT_TRUE(key.has_value()) << v.iterations;
    EXPECT_EQ(ToHex(*key), v.derived) << v.iterations;
  }
}

TEST(Pbkdf2Sha256, RefusesZeroIterationsAndLength) {
  // Each call has one bad value only, so neither refusal can hide behind the other.
  EXPECT_FALSE(platform::crypto::Pbkdf2Sha256("p", "s", 0, 32).has_value());
  EXPECT_FALSE(platform::crypto::Pbkdf2Sha256("p", "s", 1, 0).has_value());
}

// Published HMAC-SHA256 test cases: a short key, a key longer than the
// hash's block (hashed first) and an empty message.
TEST(HmacSha256, MatchesPublishedVectors) {
  struct Case {
    std::string key;
    std::string message;
    const char* mac;
  };
  const Case cases[] = {
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {"", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
  };
  for (const Case& c : cases) {
    const auto mac = platform::crypto::HmacSha256(c.key, c.message);
    ASSERT_TRUE(mac.has_value()) << c.message;
    EXPECT_EQ(ToHex(*mac), c.mac) << c.message;
  }
}

TEST(ConstantTimeEqual, ComparesWholeStrings) {
  EXPECT_TRUE(platform::crypto::ConstantTimeEqual("abc", "abc"));
  EXPECT_TRUE(platform::crypto::ConstantTimeEqual("", ""));
  EXPECT_FALSE(platform::crypto::ConstantTimeEqual("abc", "abd"));
  EXPECT_FALSE(platform::crypto::ConstantTimeEqual("abc", "ab"));
  // The explicit lengths keep the bytes after the zero: a comparison ending there would see "a"
  // twice and report equality.
  EXPECT_FALSE(platform::crypto::ConstantTimeEqual(std::string("a\0b", 3), std::string("a\0c", 3)));
}

TEST(Hex, SpellsEveryByteWithTwoLowerCaseDigits) {
  EXPECT_EQ(ToHex(""), "");
  // Without the length 7, the leading zero byte would make the string empty. Bytes from 0x80 up
  // are negative where char is signed.
  EXPECT_EQ(ToHex(std::string("\x00\x0f\x10\x7f\x80\xab\xff", 7)), "000f107f80abff");
}

TEST(Hex, ReadsBackWhatItWroteAndCapitalDigits) {
  const std::string every = [] {
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
    return bytes;
  }();
  EXPECT_EQ(FromHex(ToHex(every)), every);
  EXPECT_EQ(FromHex("ABcd"), std::string("\xab\xcd"));
  // Empty text is a valid result, distinct from the empty optional of a refusal.
  EXPECT_EQ(FromHex(""), std::string());
}

TEST(Hex, RefusesWhatIsNotPairsOfHexDigits) {
  // Besides odd lengths, the list holds a blank, a sign and a "0x" prefix, which strtol-like
  // parsing would accept.
  for (const char* text : {"a", "abc", "0g", "g0", " 0", "0x", "-1", "0\n"}) {
    EXPECT_FALSE(FromHex(text).has_value()) << text;
  }
}

}  // namespace
