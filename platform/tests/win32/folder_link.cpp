// A directory junction needs no privilege on Windows, unlike a symbolic
// link. Wine cannot make junctions, but shows a Unix symbolic link to a
// folder as a reparse point: there the link is made by the host's `ln`.
#include "platform/tests/folder_link.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"

namespace platform::testonly {

namespace {

// The mount-point form of the reparse data a junction carries: its target as
// an NT path, then an empty display name.
std::vector<char> MountPointData(const std::wstring& ntTarget) {
  const size_t targetBytes = ntTarget.size() * sizeof(wchar_t);
  const size_t pathBytes = targetBytes + 2 * sizeof(wchar_t);  // two terminated names
  const size_t dataBytes = 4 * sizeof(WORD) + pathBytes;       // name offsets and lengths
  std::vector<char> buffer(8 + dataBytes, 0);
  auto put32 = [&](size_t at, DWORD v) { std::memcpy(&buffer[at], &v, sizeof v); };
  auto put16 = [&](size_t at, WORD v) { std::memcpy(&buffer[at], &v, sizeof v); };
  put32(0, IO_REPARSE_TAG_MOUNT_POINT);
  put16(4, static_cast<WORD>(dataBytes));
  put16(8, 0);                                                  // target name offset
  put16(10, static_cast<WORD>(targetBytes));                    // target name length
  put16(12, static_cast<WORD>(targetBytes + sizeof(wchar_t)));  // display name offset
  put16(14, 0);                                                 // display name length
  std::memcpy(&buffer[16], ntTarget.data(), targetBytes);
  return buffer;
}

std::optional<std::wstring> FullPath(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::nullopt;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return std::nullopt;
  full.resize(length);
  return full;
}

bool MakeJunction(const std::wstring& target, const std::wstring& link) {
  const std::optional<std::wstring> fullTarget = FullPath(target);
  if (!fullTarget || !CreateDirectoryW(link.c_str(), nullptr)) return false;
  win32::unique_handle folder(CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  std::vector<char> data = MountPointData(L"\\??\\" + *fullTarget);
  DWORD returned = 0;
  const bool made = folder && DeviceIoControl(folder.get(), FSCTL_SET_REPARSE_POINT, data.data(),
                                              static_cast<DWORD>(data.size()), nullptr, 0, &returned, nullptr);
  folder.reset();
  if (!made) RemoveDirectoryW(link.c_str());
  return made;
}

// The host's name of a path under Wine; empty optional elsewhere.
std::optional<std::string> UnixName(const std::string& path) {
  using UnixFileName = char*(CDECL*)(const WCHAR*);
  // Through void*: a function pointer of another type, as GetProcAddress gives.
  const FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name");
  const auto toUnix = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(found));
  const std::optional<std::wstring> wide = win32::Widen(path);
  if (toUnix == nullptr || !wide) return std::nullopt;
  char* name = toUnix(wide->c_str());
  if (name == nullptr) return std::nullopt;
  std::string unixName(name);
  HeapFree(GetProcessHeap(), 0, name);
  return unixName;
}

// Runs a host program under Wine, which gives no handle to wait on: its
// effect is awaited by looking for it, for at most a few seconds.
bool RunOnHost(const std::string& command, const std::function<bool()>& done) {
  std::optional<std::wstring> wide = win32::Widen(command);
  if (!wide) return false;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, wide->data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  const win32::unique_handle started(process.hProcess), thread(process.hThread);
  for (int tries = 0; tries < 500 && !done(); ++tries) Sleep(10);
  return done();
}

std::string Quoted(const std::string& text) { return '"' + text + '"'; }

bool MakeHostLink(const std::string& target, const std::string& link) {
  const std::optional<std::string> unixTarget = UnixName(target);
  const std::optional<std::string> unixLink = UnixName(link);
  return unixTarget && unixLink &&
         RunOnHost("/bin/ln -s " + Quoted(*unixTarget) + " " + Quoted(*unixLink), [&] { return files::IsLink(link); });
}

bool RemoveHostLink(const std::string& link) {
  const std::optional<std::string> unixLink = UnixName(link);
  return unixLink && RunOnHost("/bin/rm -f " + Quoted(*unixLink), [&] { return !files::IsLink(link); });
}

}  // namespace

bool MakeFolderLink(const std::string& target, const std::string& link) {
  const std::optional<std::wstring> wideTarget = win32::Widen(target);
  const std::optional<std::wstring> wideLink = win32::Widen(link);
  if (!wideTarget || !wideLink) return false;
  return MakeJunction(*wideTarget, *wideLink) || MakeHostLink(target, link);
}

bool RemoveFolderLink(const std::string& link) {
  if (!files::IsLink(link)) return true;
  // Under Wine the host removes it: Wine would look into the target.
  return RemoveHostLink(link) || files::DeleteLink(link) == 0;
}

}  // namespace platform::testonly
