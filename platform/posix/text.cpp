/*
 * Converts text between UTF-8 and wide characters without losing bytes that are not valid UTF-8.
 * Widening tries to decode a whole sequence at each position and, where that fails, maps a single
 * byte into a reserved surrogate range. Narrowing checks for that range first and encodes
 * everything else. The two directions undo each other only while the decoder refuses surrogates.
 */
#include "platform/posix/text.h"

#include <cstdint>

namespace platform::posix {

namespace {

// Where the stray bytes 0x80-0xFF go in the wide form.
constexpr uint32_t kStrayByteBase = 0xDC00;

// Length of the UTF-8 sequence starting with `lead`, 0 when it cannot start
// one.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// The smallest code point that needs `length` bytes: shorter (overlong)
// forms are not valid, or one character would have several spellings.
constexpr uint32_t kMinimumOfLength[] = {0, 0, 0x80, 0x800, 0x10000};

bool DecodeSequence(std::string_view text, size_t length, uint32_t* out) {
  // Keeps a bad lead byte from the mask lookup and a sequence cut off by the end of the text from
  // being read past it.
  if (length == 0 || length > text.size()) return false;
  static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  uint32_t code = static_cast<unsigned char>(text[0]) & kLeadMask[length];
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return false;
    // Each following byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
    code = (code << 6) | (next & 0x3F);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // Accepting the surrogate bytes ED B2 80 would give U+DC80, which narrows to the single byte 80
  // instead of the original three.
  if (code < kMinimumOfLength[length] || code > 0x10FFFF || surrogate) return false;
  *out = code;
  return true;
}

bool IsStrayByte(uint32_t code) { return code >= kStrayByteBase + 0x80 && code <= kStrayByteBase + 0xFF; }

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::wstring WideFromNarrow(std::string_view text) {
  std::wstring result;
  while (!text.empty()) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const size_t length = SequenceLength(lead);
    uint32_t decoded = 0;
    if (DecodeSequence(text, length, &decoded)) {
      result += static_cast<wchar_t>(decoded);
      text.remove_prefix(length);
    } else {
      // Only one byte is consumed, so decoding resumes at the very next one: in E2 41 the E2
      // becomes U+DCE2 and the 41 is still read as "A".
      result += static_cast<wchar_t>(kStrayByteBase + lead);
      text.remove_prefix(1);
    }
  }
  return result;
}

std::string NarrowFromWide(std::wstring_view text) {
  std::string result;
  for (wchar_t wc : text) {
    const auto code = static_cast<uint32_t>(wc);
    // Must come before the encoder, which would turn U+DCFF into three bytes instead of the byte
    // FF.
    if (IsStrayByte(code)) {
      result += static_cast<char>(code - kStrayByteBase);
    } else {
      AppendUtf8(result, code);
    }
  }
  return result;
}

}  // namespace platform::posix
