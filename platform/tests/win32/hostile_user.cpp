// Windows names hold no backslash, no named pipe lives at a file path, no
// program holds the registry, and no call exchanges two names at once; a
// file can be given to another account where the process may.
#include "platform/tests/hostile_user.h"

#include <windows.h>
// Owners of files.
#include <aclapi.h>

#include "platform/win32/handles.h"
#include "platform/win32/owner.h"
#include "platform/win32/text.h"

namespace platform::testonly {

bool PlantFileNamed(const std::string& /*folder*/, const std::string& /*name*/) { return false; }

bool PlantPipe(const std::string& /*path*/) { return false; }

// The file is given to the Local Service account, if this process may; the
// owner is read back, since Wine may not keep it.
bool PlantOtherUsersFile(const std::string& path) {
  const std::optional<std::wstring> wide = win32::Widen(path);
  if (!wide) return false;
  const win32::unique_handle file(CreateFileW(wide->c_str(), GENERIC_WRITE | WRITE_OWNER | READ_CONTROL, 0, nullptr,
                                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof sid;
  if (!CreateWellKnownSid(WinLocalServiceSid, nullptr, sid, &size)) return false;
  if (SetSecurityInfo(file.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, sid, nullptr, nullptr, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const std::optional<win32::Owner> owner = win32::OwnerOf(file.get());
  return owner && EqualSid(owner->sid, sid);
}

HeldRegistryLock::HeldRegistryLock() = default;
HeldRegistryLock::~HeldRegistryLock() = default;

bool ExchangeNames(const std::string& /*first*/, const std::string& /*second*/) { return false; }

}  // namespace platform::testonly
