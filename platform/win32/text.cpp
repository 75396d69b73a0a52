/*
 * Converts text between UTF-8 and UTF-16 by calling the Win32 function twice, first to measure and
 * then to fill, and compares wide texts by ordinal value with case ignored.
 */
#include "platform/win32/text.h"

#include <windows.h>

namespace platform::win32 {

std::optional<std::wstring> Widen(std::string_view utf8) {
  // The Win32 call fails on a length of zero, so empty input is answered here and stays distinct
  // from the empty optional for invalid bytes.
  if (utf8.empty()) return std::wstring();
  const int length = static_cast<int>(utf8.size());
  // With an explicit length the size counts no terminating zero: the two bytes of U+00E9 give 1.
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  if (size <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(size), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), size) != size) {
    return std::nullopt;
  }
  return wide;
}

std::optional<std::string> Narrow(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int length = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::nullopt;
  std::string narrow(static_cast<size_t>(size), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length, narrow.data(), size, nullptr, nullptr) !=
      size) {
    return std::nullopt;
  }
  return narrow;
}

bool SameTextIgnoringCase(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

}  // namespace platform::win32
