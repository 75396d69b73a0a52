// Keyed hashing from a well-kept library (OpenSSL on Linux, CNG on Windows):
// PBKDF2-HMAC-SHA256 for the sandbox's administrator password, and
// HMAC-SHA256, the reference against which the tests check the stand-in
// administration library's own HMAC (the one of its handshake with the
// sandbox's management server, computed there so that no crypto library is
// loaded into the programs); and the hex form in which hashes, salts and
// proofs are written down.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::crypto {

// The derived key (raw bytes) of `length` bytes; empty optional on failure.
std::optional<std::string> Pbkdf2Sha256(std::string_view password, std::string_view salt, uint32_t iterations,
                                        std::size_t length);

// HMAC-SHA256 of `message` under `key` (32 raw bytes); empty optional on
// failure. Only tests call it.
std::optional<std::string> HmacSha256(std::string_view key, std::string_view message);

// Compares two byte strings in time that does not depend on where they differ.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

// The bytes as lower-case hex digits, two a byte.
std::string ToHex(std::string_view bytes);
// The bytes that `hex` spells (digits of either case); empty optional unless
// it is an even number of hex digits.
std::optional<std::string> FromHex(std::string_view hex);

}  // namespace platform::crypto
