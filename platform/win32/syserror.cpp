/*
 * Turns a system error code into UTF-8 text, or an empty optional when the system has none.
 */
#include "platform/syserror.h"

#include <windows.h>

#include "platform/native/syserror_native.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"

namespace platform {

std::optional<std::string> SystemErrorText(uint32_t code) {
  win32::unique_local<wchar_t*> text;
  // With ALLOCATE_BUFFER the system stores a pointer through this argument, hence the cast;
  // IGNORE_INSERTS leaves placeholders such as %1 unexpanded.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(text.put()), 0, nullptr);
  if (length == 0 || !text) return std::nullopt;
  return win32::Narrow(std::wstring_view(text.get(), length));
}

uint32_t detail::LastSystemError() { return GetLastError(); }

}  // namespace platform
