/*
 * Computes SHA-256 of a message held whole in memory, and HMAC-SHA256 on top of it. The message's
 * full 64-byte blocks go through the compression step in order, then one or two padded blocks
 * built from what is left. The eight state words are then written out as 32 raw bytes. The state
 * is a local array passed by reference, so calls share nothing.
 */
#include "product/rkadminapi/handshake/digest.h"

#include <array>
#include <cstdint>

namespace rkadmin::digest {
namespace {

constexpr std::size_t kBlockBytes = 64;

constexpr std::array<uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::array<uint32_t, 8> kInitialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// `bits` must lie between 1 and 31, since shifting a 32-bit value by 32 is undefined; the callers
// pass 2 to 25.
constexpr uint32_t RotateRight(uint32_t value, int bits) { return (value >> bits) | (value << (32 - bits)); }

// Builds the word byte by byte, so neither the machine's byte order nor the block's alignment
// matters: 61 62 63 80 gives 0x61626380.
uint32_t BigEndianWord(const unsigned char* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
}

// One 64-byte block into the state.
void Compress(std::array<uint32_t, 8>& state, const unsigned char* block) {
  std::array<uint32_t, 64> schedule{};
  for (int i = 0; i < 16; ++i) schedule[i] = BigEndianWord(block + 4 * i);
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = RotateRight(schedule[i - 15], 7) ^ RotateRight(schedule[i - 15], 18) ^ (schedule[i - 15] >> 3);
    const uint32_t s1 = RotateRight(schedule[i - 2], 17) ^ RotateRight(schedule[i - 2], 19) ^ (schedule[i - 2] >> 10);
    schedule[i] = schedule[i - 16] + s0 + schedule[i - 7] + s1;
  }
  std::array<uint32_t, 8> w = state;  // a b c d e f g h
  for (int i = 0; i < 64; ++i) {
    const uint32_t s1 = RotateRight(w[4], 6) ^ RotateRight(w[4], 11) ^ RotateRight(w[4], 25);
    const uint32_t choice = (w[4] & w[5]) ^ (~w[4] & w[6]);
    const uint32_t t1 = w[7] + s1 + choice + kRoundConstants[i] + schedule[i];
    const uint32_t s0 = RotateRight(w[0], 2) ^ RotateRight(w[0], 13) ^ RotateRight(w[0], 22);
    const uint32_t majority = (w[0] & w[1]) ^ (w[0] & w[2]) ^ (w[1] & w[2]);
    const uint32_t t2 = s0 + majority;
    // The right side is built in full from the old words before the assignment; six words just
    // move one place, and only the first and fifth take new sums.
    w = {t1 + t2, w[0], w[1], w[2], w[3] + t1, w[4], w[5], w[6]};
  }
  // Adding the working words to the state the block started from chains the blocks; the sums wrap
  // modulo 2^32, as the algorithm requires.
  for (int i = 0; i < 8; ++i) state[i] += w[i];
}

}  // namespace

std::string Sha256(std::string_view message) {
  std::array<uint32_t, 8> state = kInitialState;
  const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
  std::size_t whole = message.size() - message.size() % kBlockBytes;
  for (std::size_t at = 0; at < whole; at += kBlockBytes) Compress(state, bytes + at);
  // The rest, a one bit, zeros and the length in bits: one or two blocks.
  std::array<unsigned char, 2 * kBlockBytes> tail{};
  const std::size_t rest = message.size() - whole;
  for (std::size_t i = 0; i < rest; ++i) tail[i] = bytes[whole + i];
  tail[rest] = 0x80;
  // The 0x80 byte and the length need 9 bytes: a rest of 55 fills one block exactly, a rest of 56
  // takes two.
  const std::size_t tailBytes = rest + 9 <= kBlockBytes ? kBlockBytes : 2 * kBlockBytes;
  const uint64_t bits = static_cast<uint64_t>(message.size()) * 8;
  // The length is stored big-endian at the very end: a 3-byte message puts 24 in the last byte and
  // zeros in the seven before it.
  for (int i = 0; i < 8; ++i) tail[tailBytes - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
  for (std::size_t at = 0; at < tailBytes; at += kBlockBytes) Compress(state, tail.data() + at);
  std::string digest(32, '\0');
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<char>(state[i] >> (24 - 8 * j));
  }
  return digest;
}

std::string HmacSha256(std::string_view key, std::string_view message) {
  // A 65-byte key shrinks to its 32-byte hash, and the resize below pads every key to 64 bytes.
  std::string block = key.size() > kBlockBytes ? Sha256(key) : std::string(key);
  block.resize(kBlockBytes, '\0');
  std::string inner(kBlockBytes, '\0');
  std::string outer(kBlockBytes, '\0');
  for (std::size_t i = 0; i < kBlockBytes; ++i) {
    inner[i] = static_cast<char>(block[i] ^ 0x36);
    outer[i] = static_cast<char>(block[i] ^ 0x5c);
  }
  return Sha256(outer + Sha256(inner + std::string(message)));
}

}  // namespace rkadmin::digest
