// Password hashing for the sandbox's administrator account: PBKDF2-HMAC-SHA256
// from a well-kept library (OpenSSL on Linux, CNG on Windows), and the hex
// form in which hashes and salts are written down.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::crypto {

// The derived key (raw bytes) of `length` bytes; empty optional on failure.
std::optional<std::string> Pbkdf2Sha256(std::string_view password, std::string_view salt, uint32_t iterations,
                                        std::size_t length);

// Compares two byte strings in time that does not depend on where they differ.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

// The bytes as lower-case hex digits, two a byte.
std::string ToHex(std::string_view bytes);
// The bytes that `hex` spells (digits of either case); empty optional unless
// it is an even number of hex digits.
std::optional<std::string> FromHex(std::string_view hex);

}  // namespace platform::crypto
