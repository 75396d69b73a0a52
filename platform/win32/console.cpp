#include "platform/console.h"

#include <io.h>
#include <windows.h>

#include <optional>
#include <string>

#include "platform/common/console_bytes.h"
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

// The stream's handle when it is a console, else nullptr.
HANDLE ConsoleOf(std::FILE* file) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || GetConsoleMode(handle, &mode) == 0) return nullptr;
  return handle;
}

}  // namespace

// A console shows wide text whatever its output code page; bytes would be
// read in that code page (850 on a German console) and show UTF-8 garbled.
void Write(Stream stream, std::string_view text) {
  const std::optional<std::wstring> wide = win32::Widen(text);
  std::FILE* file = detail::StreamFile(stream);
  std::fflush(file);
  if (const HANDLE console = wide ? ConsoleOf(file) : nullptr) {
    DWORD written = 0;
    WriteConsoleW(console, wide->data(), static_cast<DWORD>(wide->size()), &written, nullptr);
    return;
  }
  detail::WriteBytes(stream, wide ? InAnsiCodePage(text, *wide) : std::string(text));
}

}  // namespace platform::console
