// The hex form of platform/crypto.h: the same on every system.
#include "platform/common/hex_digit.h"
#include "platform/crypto.h"

namespace platform::crypto {
namespace {

constexpr char kDigits[] = "0123456789abcdef";

}  // namespace

std::string ToHex(std::string_view bytes) {
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // The bytes are taken as unsigned so that values from 0x80 up give table indexes of 0 to 15, not
  // negative ones.
  for (const unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0f];
  }
  return hex;
}

std::optional<std::string> FromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  // The even length keeps i + 1 in range. "2F" gives 2 * 16 + 15 = 47; one bad digit rejects the
  // whole text.
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = detail::HexDigitValue(hex[i]);
    const int low = detail::HexDigitValue(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

}  // namespace platform::crypto
