#include "platform/win32/owner.h"

#include <aclapi.h>

#include <vector>

namespace platform::win32 {

std::optional<Owner> OwnerOf(HANDLE file) {
  Owner owner;
  PSECURITY_DESCRIPTOR raw = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner.sid, nullptr, nullptr, nullptr, &raw) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  owner.descriptor = unique_local<PSECURITY_DESCRIPTOR>(raw);
  if (owner.sid == nullptr) return std::nullopt;
  return owner;
}

bool IsRunningUser(PSID sid) {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
  const unique_handle token(raw);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<BYTE> user(size);
  if (size == 0 || !GetTokenInformation(token.get(), TokenUser, user.data(), size, &size)) return false;
  return EqualSid(sid, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid) != 0;
}

}  // namespace platform::win32
