// A held folder on Windows: a handle on the folder itself, held without
// delete sharing; each entry opened on itself and deleted through its own
// handle once that handle shows it lies in the folder. Win32 opens nothing
// relative to a handle, so an entry is opened by the folder's final path as
// the held handle gives it now, and checked through its handle afterwards.
#include "platform/folder.h"

#include <windows.h>

#include "platform/common/entry_name.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"

namespace platform::folder {

struct HeldFolder::Handle {
  win32::unique_handle folder;
};

HeldFolder::HeldFolder(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
HeldFolder::HeldFolder(HeldFolder&&) noexcept = default;
HeldFolder& HeldFolder::operator=(HeldFolder&&) noexcept = default;
HeldFolder::~HeldFolder() = default;

namespace {

std::optional<DWORD> AttributesOf(HANDLE handle) {
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) return std::nullopt;
  return basic.FileAttributes;
}

bool IsPlainFolder(HANDLE handle) {
  const std::optional<DWORD> attributes = AttributesOf(handle);
  return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Where the object behind the handle is now ("\\\\?\\C:\\dir\\name").
std::optional<std::wstring> FinalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length =
        GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);  // the size asked for, terminator included
  }
  // The path grew between the two calls; the caller reports the last error.
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return std::nullopt;
}

// True when the entry's own handle shows it directly inside the folder.
bool LiesIn(HANDLE entry, HANDLE folder) {
  const std::optional<std::wstring> entryPath = FinalPath(entry);
  const std::optional<std::wstring> folderPath = FinalPath(folder);
  if (!entryPath || !folderPath) return false;
  const auto separator = entryPath->find_last_of(L'\\');
  return separator != std::wstring::npos && win32::SameTextIgnoringCase(entryPath->substr(0, separator), *folderPath);
}

// A name names exactly one entry only without the separators, and without
// ":", which would name a stream of an entry.
bool IsExactName(std::string_view name) { return IsExactEntryName(name) && name.find(':') == std::string_view::npos; }

// Appends the names of one buffer of the listing.
void CollectNames(const char* buffer, std::vector<std::string>* names) {
  for (size_t offset = 0;;) {
    const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + offset);
    const std::wstring_view wide(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
    // A name without an exact UTF-8 form is left out: any narrow stand-in
    // for it could name a different entry.
    if (std::optional<std::string> name = win32::Narrow(wide); name && IsExactName(*name)) {
      names->push_back(std::move(*name));
    }
    if (entry->NextEntryOffset == 0) return;
    offset += entry->NextEntryOffset;
  }
}

}  // namespace

std::optional<HeldFolder> HeldFolder::Open(std::string_view path) {
  const std::optional<std::wstring> wide = win32::Widen(path);
  if (!wide) return std::nullopt;
  // No FILE_SHARE_DELETE: while held, nobody can rename or remove the
  // folder. FILE_FLAG_OPEN_REPARSE_POINT opens a link in its place as the
  // link, which IsPlainFolder then refuses.
  win32::unique_handle folder(CreateFileW(wide->c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!folder || !IsPlainFolder(folder.get())) return std::nullopt;
  // Wine opens the folder a host link leads to even when asked for the link
  // itself, and shows the link only through its path; Windows needs only
  // the check above.
  const DWORD pathAttributes = GetFileAttributesW(wide->c_str());
  if (pathAttributes == INVALID_FILE_ATTRIBUTES || (pathAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return std::nullopt;
  }
  return HeldFolder(std::make_unique<Handle>(Handle{std::move(folder)}));
}

std::optional<std::vector<std::string>> HeldFolder::Names() const {
  // DWORD-aligned, as the listing's records are.
  std::vector<DWORD> buffer(16384);
  const DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(DWORD));
  std::vector<std::string> names;
  for (FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;; kind = FileIdBothDirectoryInfo) {
    if (!GetFileInformationByHandleEx(handle_->folder.get(), kind, buffer.data(), bytes)) {
      if (GetLastError() == ERROR_NO_MORE_FILES) break;
      return std::nullopt;
    }
    CollectNames(reinterpret_cast<const char*>(buffer.data()), &names);
  }
  return names;
}

uint32_t HeldFolder::DeleteEntry(std::string_view name) const {
  if (!IsExactName(name)) return ERROR_INVALID_PARAMETER;
  const std::optional<std::wstring> wideName = win32::Widen(name);
  const std::optional<std::wstring> folderPath = FinalPath(handle_->folder.get());
  if (!wideName) return ERROR_INVALID_PARAMETER;
  if (!folderPath) return GetLastError();
  // The entry itself, a link as the link; deletion shared so that a reader
  // that allows it does not stop the deletion (as with DeleteFile).
  win32::unique_handle entry(CreateFileW((*folderPath + L"\\" + *wideName).c_str(),
                                         DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!entry) return GetLastError();
  if (!LiesIn(entry.get(), handle_->folder.get())) return ERROR_ACCESS_DENIED;
  const std::optional<DWORD> attributes = AttributesOf(entry.get());
  if (!attributes) return GetLastError();
  // A folder is never deleted as a file; a link to one is.
  if ((*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return ERROR_ACCESS_DENIED;
  }
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  if (!SetFileInformationByHandle(entry.get(), FileDispositionInfo, &disposition, sizeof disposition)) {
    return GetLastError();
  }
  return ERROR_SUCCESS;
}

}  // namespace platform::folder
