/*
 * Decides whether a file's access list admits just SYSTEM and the Administrators, by reading the
 * list back from the system. A probe file created beside the path with exactly that list is judged
 * first. If the probe does not read back as given, the answer is empty rather than false, because
 * the list on the real file would then prove nothing. Otherwise the file itself goes through the
 * same check, which also builds the explanation in why.
 */
#include "platform/tests/file_protection.h"

#include <windows.h>
// The file's security read back from the system.
#include <aclapi.h>
#include <sddl.h>

#include "platform/win32/handles.h"
#include "platform/win32/text.h"

namespace platform::testonly {

namespace {

using win32::unique_handle;
using win32::unique_local;

bool IsFullControlFor(const ACE_HEADER* header, WELL_KNOWN_SID_TYPE who) {
  // A deny entry has the same layout, so without this test it would count as a grant.
  if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) return false;
  const auto* ace = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header);
  const PSID sid = const_cast<DWORD*>(&ace->SidStart);
  // Each bit of full control must be present: an entry that grants reading alone leaves bits
  // missing and does not count.
  return (ace->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS && IsWellKnownSid(sid, who);
}

// Exactly two entries: full control for SYSTEM and for the Administrators.
bool GrantsSystemAndAdministratorsOnly(PACL dacl, std::string* why) {
  ACL_SIZE_INFORMATION size{};
  // A null list lets everyone in, while an empty one lets nobody in; the empty one passes here and
  // fails on its count below.
  if (dacl == nullptr || !GetAclInformation(dacl, &size, sizeof size, AclSizeInformation)) {
    *why = "no access list (everyone may read it)";
    return false;
  }
  bool system = false;
  bool administrators = false;
  for (DWORD i = 0; i < size.AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) return false;
    const auto* header = static_cast<const ACE_HEADER*>(ace);
    system = system || IsFullControlFor(header, WinLocalSystemSid);
    administrators = administrators || IsFullControlFor(header, WinBuiltinAdministratorsSid);
  }
  *why = std::to_string(size.AceCount) + " entries" + (system ? ", SYSTEM" : "") +
         (administrators ? ", Administrators" : "");
  // The count shuts out further accounts and the flags shut out repeats: SYSTEM, Administrators
  // and a third entry give 3, and two SYSTEM entries leave administrators false.
  return size.AceCount == 2 && system && administrators;
}

bool ReadsAsSecret(const std::wstring& path, std::string* why);

// Whether a file given the protected list keeps it, as Windows does.
bool KeepsAccessLists(const std::wstring& beside) {
  PSECURITY_DESCRIPTOR raw = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;SY)(A;;FA;;;BA)", SDDL_REVISION_1, &raw,
                                                            nullptr)) {
    return false;
  }
  const unique_local<PSECURITY_DESCRIPTOR> descriptor(raw);
  const std::wstring probe = beside + L".acl-probe";
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor.get(), FALSE};
  // The handle is a temporary that closes when this statement ends; held open without sharing, it
  // would keep DeleteFileW from removing the probe.
  const bool made = unique_handle(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, &security, CREATE_ALWAYS,
                                              FILE_ATTRIBUTE_NORMAL, nullptr))
                        .get() != INVALID_HANDLE_VALUE;
  std::string ignored;
  const bool kept = made && ReadsAsSecret(probe, &ignored);
  DeleteFileW(probe.c_str());
  return kept;
}

bool ReadsAsSecret(const std::wstring& path, std::string* why) {
  // READ_CONTROL is enough to read the access list, and a link is opened itself, so its target's
  // list is never judged in its place.
  unique_handle file(CreateFileW(path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) {
    *why = "cannot be opened";
    return false;
  }
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR raw = nullptr;
  if (GetSecurityInfo(file.get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &raw) !=
      ERROR_SUCCESS) {
    *why = "GetSecurityInfo failed";
    return false;
  }
  // dacl points into this descriptor's memory, so the descriptor must outlive the check of the
  // entries.
  const unique_local<PSECURITY_DESCRIPTOR> descriptor(raw);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  const bool isProtected =
      GetSecurityDescriptorControl(descriptor.get(), &control, &revision) && (control & SE_DACL_PROTECTED) != 0;
  const bool grants = GrantsSystemAndAdministratorsOnly(dacl, why);
  if (!isProtected) *why += ", not protected (inherits from its folder)";
  return isProtected && grants;
}

}  // namespace

std::optional<bool> OnlyAdministratorsMayRead(const std::string& path, std::string* why) {
  const std::optional<std::wstring> wide = win32::Widen(path);
  if (!wide) return false;
  if (!KeepsAccessLists(*wide)) {
    *why = "this system does not keep the access list a file is given";
    return std::nullopt;
  }
  return ReadsAsSecret(*wide, why);
}

}  // namespace platform::testonly
