// The process environment through the wide calls: names and values are UTF-8
// on this side and converted exactly; a value without an exact UTF-8 form
// counts as absent.
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "platform/native/env_native.h"
#include "platform/win32/text.h"

namespace platform::env::detail {

std::optional<std::string> ReadVariable(const std::string& name) {
  const std::optional<std::wstring> wideName = win32::Widen(name);
  if (!wideName) return std::nullopt;
  std::vector<wchar_t> buffer(256);
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(wideName->c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    if (n < buffer.size()) return win32::Narrow(std::wstring_view(buffer.data(), n));
    buffer.resize(n);
  }
}

void WriteVariable(const std::string& name, const std::optional<std::string>& value) {
  const std::optional<std::wstring> wideName = win32::Widen(name);
  const std::optional<std::wstring> wideValue = value ? win32::Widen(*value) : std::wstring();
  if (!wideName || !wideValue) return;
  // Both the C runtime's copy (getenv) and the process block (children). The
  // C runtime keeps no empty variables (an empty text removes it there, as
  // _wputenv_s does); the process block keeps an empty one as given.
  _wputenv_s(wideName->c_str(), wideValue->c_str());
  SetEnvironmentVariableW(wideName->c_str(), value ? wideValue->c_str() : nullptr);
}

}  // namespace platform::env::detail
