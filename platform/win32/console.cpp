#include "platform/console.h"

#include <io.h>
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/win32/text.h"

namespace platform::console {

namespace {

// The text in the ANSI code page, never mapped to look-alikes.
std::string InAnsiCodePage(std::string_view text, const std::wstring& wide) {
  if (GetACP() == CP_UTF8) return std::string(text);
  const int length = static_cast<int>(wide.size());
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0, "?", nullptr);
  std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, bytes.data(), size, "?", nullptr);
  return bytes;
}

}  // namespace

void WriteError(std::string_view text) {
  const std::optional<std::wstring> wide = win32::Widen(text);
  std::fflush(stderr);
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr)));
  DWORD mode = 0;
  if (wide && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    DWORD written = 0;
    WriteConsoleW(handle, wide->data(), static_cast<DWORD>(wide->size()), &written, nullptr);
    return;
  }
  const std::string bytes = wide ? InAnsiCodePage(text, *wide) : std::string(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

}  // namespace platform::console
