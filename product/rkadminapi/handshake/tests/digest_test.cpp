/*
 * Checks rkadmin's own SHA-256 and HMAC-SHA256 in two independent ways. Fixed hex vectors pin the
 * absolute results, and a grid of key and message lengths is compared with the platform's crypto
 * library, which reaches lengths that the vectors skip. The vectors are compared as text through
 * ToHex, the grid as raw results.
 */
#include "product/rkadminapi/handshake/digest.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/crypto.h"

namespace {

using platform::crypto::ToHex;

// Published SHA-256 vectors, around the padding's block boundaries too.
TEST(Sha256, MatchesPublishedVectors) {
  // The third message has 56 bytes: with one marker byte and eight length bytes it needs 65, so
  // the padding spills into a second 64-byte block.
  const struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // A failure prints the length, since the longest message is a million bytes.
  for (const auto& c : cases) EXPECT_EQ(ToHex(rkadmin::digest::Sha256(c.message)), c.digest) << c.message.size();
}

// The published HMAC-SHA256 cases: short and long keys, short and long data.
TEST(HmacSha256, MatchesPublishedVectors) {
  // The 131-byte key is longer than the 64-byte block, so HMAC hashes it first.
  const struct {
    std::string key;
    std::string message;
    const char* mac;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToHex(rkadmin::digest::HmacSha256(c.key, c.message)), c.mac) << c.message;
}

// The system's crypto library agrees for every key and message length
// around the block size (55 to 65 bytes cross the padding's boundary).
TEST(HmacSha256, AgreesWithTheSystemsLibrary) {
  for (std::size_t keyLength : {0u, 1u, 32u, 63u, 64u, 65u, 130u}) {
    const std::string key(keyLength, static_cast<char>(0x40 + keyLength % 50));
    for (std::size_t length = 0; length <= 140; ++length) {
      std::string message(length, '\0');
      // The step 131 is odd, so the bytes do not repeat within 140 positions, and adding the
      // length gives each length its own content.
      for (std::size_t i = 0; i < length; ++i) message[i] = static_cast<char>((i * 131 + length) % 256);
      const auto expected = platform::crypto::HmacSha256(key, message);
      ASSERT_TRUE(expected.has_value());
      ASSERT_EQ(rkadmin::digest::HmacSha256(key, message), *expected) << keyLength << " " << length;
    }
  }
}

}  // namespace
