#include "platform/syserror.h"

#include <windows.h>

#include "platform/detail/error_result.h"
#include "platform/win32/text.h"

namespace platform {

std::optional<std::string> SystemErrorText(uint32_t code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return std::nullopt;
  std::optional<std::string> result = win32::Narrow(std::wstring_view(text, length));
  LocalFree(text);
  return result;
}

uint32_t detail::LastSystemError() { return GetLastError(); }

}  // namespace platform
