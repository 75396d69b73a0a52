/*
 * Answers whether this process may change machine-wide settings by opening the real object with
 * the access needed, so the system makes the decision.
 */
#include "platform/rights.h"

#include <windows.h>

#include <optional>
#include <string>

#include "platform/win32/handles.h"
#include "platform/win32/text.h"

namespace platform::rights {

bool CanWriteKey(std::string_view key) {
  const std::optional<std::wstring> path = win32::Widen(key);
  if (!path) return true;  // no such key can exist; the reader reports it
  win32::unique_hkey handle;
  const LONG error = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path->c_str(), 0, KEY_READ | KEY_WRITE, handle.put());
  // Only a denial counts as no: an absent key (ERROR_FILE_NOT_FOUND) still gives true.
  return error != ERROR_ACCESS_DENIED;
}

bool CanManageServices() {
  const win32::unique_service_handle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  return manager || GetLastError() != ERROR_ACCESS_DENIED;
}

}  // namespace platform::rights
