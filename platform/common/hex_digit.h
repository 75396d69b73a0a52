// One hex digit's value, for every reader of hex text in the platform layer.
#pragma once

namespace platform::detail {

// The digit's value (either letter case), or -1 when it is no hex digit.
constexpr int HexDigitValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

}  // namespace platform::detail
