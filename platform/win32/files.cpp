// Files and folders through the wide Win32 file functions; paths are used as
// the programs build them, in UTF-8, converted exactly. A path that cannot be
// converted exactly reaches nothing (ERROR_NO_UNICODE_TRANSLATION), so no call
// ever lands on a look-alike of the given path.
#include <windows.h>
// Security descriptors in their string form, and set on an open file.
#include <aclapi.h>
#include <sddl.h>
// The facility's own DeleteFile and RemoveDirectory, not the A/W macros.
#undef DeleteFile
#undef RemoveDirectory

#include <io.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/error_result.h"
#include "platform/common/lock_wait.h"
#include "platform/common/pending_deletes.h"
#include "platform/common/replace_retry.h"
#include "platform/common/temporary_name.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/syserror.h"
#include "platform/win32/handles.h"
#include "platform/win32/owner.h"
#include "platform/win32/text.h"

namespace platform::files {

namespace {

using win32::unique_find;
using win32::unique_handle;

std::string ParentFolder(const std::string& path) {
  const auto separator = path.find_last_of("\\/");
  return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

std::string WithCrLf(std::string_view content) {
  std::string result;
  result.reserve(content.size());
  for (char c : content) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

// Writes the whole content from the file's current position, in pieces of
// at most 1 MiB (one WriteFile call takes a DWORD count).
bool WriteWhole(HANDLE file, std::string_view content) {
  while (!content.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size(), 1u << 20));
    if (!WriteFile(file, content.data(), chunk, &written, nullptr)) return false;
    content.remove_prefix(written);
  }
  return true;
}

// A new temporary file beside `target`, under a name nobody could guess
// beforehand, made only when nothing is there (never a file or link another
// account planted under that name, which would stay its owner's). Its name
// goes to `*path`; an invalid handle when no such file could be made.
unique_handle CreateTemporaryBeside(const std::wstring& target, DWORD access, SECURITY_ATTRIBUTES* security,
                                    std::wstring* path) {
  const std::optional<std::string> narrow = win32::Narrow(target);
  if (!narrow) return unique_handle();
  unique_handle file;
  const auto create = [&](const std::string& candidate) {
    const std::optional<std::wstring> wide = win32::Widen(candidate);
    if (!wide) return detail::Creation::Failed;
    *path = *wide;
    file = unique_handle(CreateFileW(path->c_str(), access, 0, security, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (file) return detail::Creation::Made;
    return GetLastError() == ERROR_FILE_EXISTS ? detail::Creation::NameTaken : detail::Creation::Failed;
  };
  std::string name;
  detail::CreateUnderFreshName(*narrow, GetCurrentProcessId(), create, &name);
  return file;
}

// The content in a new temporary file beside `target`, flushed to disk; its
// name goes to `*temporary` (empty when no file was made).
bool WriteTemporary(const std::wstring& target, std::string_view content, std::wstring* temporary) {
  unique_handle file = CreateTemporaryBeside(target, GENERIC_WRITE, nullptr, temporary);
  if (!file) {
    temporary->clear();
    return false;
  }
  return WriteWhole(file.get(), content) && FlushFileBuffers(file.get()) != 0;
}

// A file that holds secrets: full control for SYSTEM and the Administrators,
// nobody else, and nothing inherited from the folder (the protected flag).
constexpr wchar_t kSecretFileSddl[] = L"D:P(A;;FA;;;SY)(A;;FA;;;BA)";

using unique_security_descriptor = win32::unique_local<PSECURITY_DESCRIPTOR>;

unique_security_descriptor SecretFileDescriptor() {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kSecretFileSddl, SDDL_REVISION_1, &descriptor, nullptr)) {
    return unique_security_descriptor();
  }
  return unique_security_descriptor(descriptor);
}

// Puts the secret file's protection on an open file, replacing its own and
// what it inherited.
bool ProtectAsSecret(HANDLE file, PSECURITY_DESCRIPTOR descriptor) {
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present) return false;
  return SetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                         nullptr, dacl, nullptr) == ERROR_SUCCESS;
}

// The exact wide form of a path; an empty string (which names no file) when
// there is none.
std::wstring Wide(std::string_view path) { return win32::Widen(path).value_or(std::wstring()); }

// Runs a call on the exact wide form of the path, or refuses without a call.
template <typename Call>
uint32_t OnWidePath(std::string_view path, Call call) {
  const std::optional<std::wstring> wide = win32::Widen(path);
  if (!wide) return ERROR_NO_UNICODE_TRANSLATION;
  return platform::detail::ResultOf(call(wide->c_str()) != FALSE);
}

DWORD Attributes(std::string_view path) {
  const std::optional<std::wstring> wide = win32::Widen(path);
  return wide ? GetFileAttributesW(wide->c_str()) : INVALID_FILE_ATTRIBUTES;
}

// Puts the new file in place of the old one. An existing file is replaced
// with ReplaceFileW, which keeps its security descriptor and attributes; a
// new one is moved into place.
bool ReplaceOrMove(const std::wstring& temporary, const std::wstring& target) {
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
    return ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                        nullptr) != 0;
  }
  return MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// A reader holding the file open without delete sharing refuses the replace
// for as long as it holds it: tries again a few times.
template <typename Attempt>
bool TryAgainWhileRefused(Attempt attempt) {
  const ReplaceRetry& retry = detail::CurrentReplaceRetry();
  for (int round = 0; round < retry.rounds; ++round) {
    retry.pause(retry.interval);
    if (attempt()) return true;
  }
  return false;
}

// The last resort while the reader stays: the content written over the old
// file's own, which such readers allow (they share writing). The file keeps
// its security; only this write is not atomic.
bool RewriteInPlace(const std::wstring& target, std::string_view content) {
  unique_handle file(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file && WriteWhole(file.get(), content) && SetEndOfFile(file.get()) != 0 && FlushFileBuffers(file.get()) != 0;
}

// Takes the lock file's lock, waiting for another holder no longer than
// SetLockWait allows.
bool LockWithinLimit(HANDLE lock, OVERLAPPED* whole) {
  using detail::LockTry;
  return detail::TryWithinLimit(detail::CurrentLockWait(), [&] {
           if (LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, whole)) {
             return LockTry::Taken;
           }
           return GetLastError() == ERROR_LOCK_VIOLATION ? LockTry::Held : LockTry::Failed;
         }) == LockTry::Taken;
}

// The new file is made with the secret file's protection, and that
// protection is set again through its handle before any content is written
// (some file systems keep only what is set on an open file).
bool WriteProtectedTemporary(const std::wstring& target, std::string_view content, PSECURITY_DESCRIPTOR descriptor,
                             std::wstring* temporary) {
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
  unique_handle file = CreateTemporaryBeside(target, GENERIC_WRITE | WRITE_DAC, &security, temporary);
  if (!file) {
    temporary->clear();
    return false;
  }
  return ProtectAsSecret(file.get(), descriptor) && WriteWhole(file.get(), content) &&
         FlushFileBuffers(file.get()) != 0;
}

// Deletes the temporary file a write made, if it made one.
void DeleteTemporary(const std::wstring& temporary) {
  if (!temporary.empty()) DeleteFileW(temporary.c_str());
}

// Whether two names name the same file, letter case not counting.
bool SameNameIgnoringCase(std::string_view one, std::string_view other) {
  const std::optional<std::wstring> wideOne = win32::Widen(one);
  const std::optional<std::wstring> wideOther = win32::Widen(other);
  return wideOne && wideOther && win32::SameTextIgnoringCase(*wideOne, *wideOther);
}

// The process id in the name of one of the temporary files of a replace
// of the file named `base` (named as CreateTemporaryBeside names them);
// an empty optional for any other name.
std::optional<DWORD> WriterOfTemporary(std::wstring_view name, const std::string& base) {
  const std::optional<std::string> narrow = win32::Narrow(name);
  if (!narrow) return std::nullopt;
  return detail::TemporaryWriter(*narrow, base, SameNameIgnoringCase);
}

// True when no process has the id any more, or the one that has it ended.
bool ProcessGone(DWORD id) {
  const unique_handle process(OpenProcess(SYNCHRONIZE, FALSE, id));
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
  return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
}

// Files that the running user or the Administrators own (an administrator's
// new files may belong to the group): another account's file is not ours to
// delete, whatever its name.
bool OwnedByUs(HANDLE file) {
  const std::optional<win32::Owner> owner = win32::OwnerOf(file);
  if (!owner) return false;
  BYTE administrators[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof administrators;
  if (CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size) &&
      EqualSid(owner->sid, administrators)) {
    return true;
  }
  return win32::IsRunningUser(owner->sid);
}

// Deletes one stale temporary file through a handle on the file itself: no
// link is followed (a link or folder is left alone), and a file that its
// writer or anyone else still holds open cannot be opened without sharing.
void DeleteStaleTemporary(const std::wstring& path) {
  const unique_handle file(CreateFileW(path.c_str(), DELETE | READ_CONTROL, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file || !GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
      !OwnedByUs(file.get())) {
    return;
  }
  // Its one member is named through the DeleteFile macro, undone above.
  FILE_DISPOSITION_INFO disposition{TRUE};
  SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof disposition);
}

// Removes the temporary files that writers of `target` left when they were
// killed: named as a replace names them, their writer gone.
void RemoveStaleTemporaries(const std::wstring& target) {
  if (target.empty()) return;  // no exact name: nothing is ours to look at
  const auto separator = target.find_last_of(L"\\/");
  const std::wstring folder = separator == std::wstring::npos ? std::wstring(L".") : target.substr(0, separator);
  const std::optional<std::string> base =
      win32::Narrow(separator == std::wstring::npos ? target : target.substr(separator + 1));
  if (!base) return;
  WIN32_FIND_DATAW entry{};
  const unique_find find(FindFirstFileW((target + L".tmp*").c_str(), &entry));
  if (!find) return;
  do {
    const std::optional<DWORD> writer = WriterOfTemporary(entry.cFileName, *base);
    if (writer && ProcessGone(*writer)) DeleteStaleTemporary(folder + L"\\" + entry.cFileName);
  } while (FindNextFileW(find.get(), &entry));
}

}  // namespace

std::string NativePath(std::string_view path) { return std::string(path); }

unique_file Open(std::string_view path, const char* mode) {
  const std::optional<std::wstring> wide = win32::Widen(path);
  const std::optional<std::wstring> wideMode = win32::Widen(mode);
  if (!wide || !wideMode) {
    errno = EILSEQ;
    return unique_file();
  }
  // "N": not inherited by the tools the programs start with inherited handles.
  unique_file file(_wfopen(wide->c_str(), (*wideMode + L"N").c_str()));
  // Only a file on disk is read: a device or pipe at the name ("CON", a
  // named pipe) could block the run or feed it anything.
  if (file && mode[0] == 'r' &&
      GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file.get())))) != FILE_TYPE_DISK) {
    file.reset();
    errno = EINVAL;
  }
  return file;
}

bool IsDirectory(std::string_view path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsRegularFile(std::string_view path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

namespace {

// The running user, SYSTEM or the Administrators: the accounts whose files
// may switch the programs' behaviour.
bool TrustedOwner(PSID owner) {
  if (owner == nullptr || !IsValidSid(owner)) return false;
  if (IsWellKnownSid(owner, WinLocalSystemSid) || IsWellKnownSid(owner, WinBuiltinAdministratorsSid)) return true;
  return win32::IsRunningUser(owner);
}

}  // namespace

bool IsTrustedRegularFile(std::string_view path) {
  const std::optional<std::wstring> wide = win32::Widen(path);
  if (!wide) return false;
  // The name itself, never what a link leads to; the owner of the very file
  // that was looked at, through its handle.
  const unique_handle file(CreateFileW(wide->c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info) || GetFileType(file.get()) != FILE_TYPE_DISK ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return false;
  }
  const std::optional<win32::Owner> owner = win32::OwnerOf(file.get());
  return owner && TrustedOwner(owner->sid);
}

bool IsLink(std::string_view path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A link to a folder goes with RemoveDirectory, which removes the link
// itself and leaves the folder it leads to alone.
uint32_t DeleteLink(std::string_view path) {
  const DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return ERROR_INVALID_PARAMETER;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return OnWidePath(path, [](const wchar_t* wide) { return RemoveDirectoryW(wide); });
  }
  return OnWidePath(path, [](const wchar_t* wide) { return DeleteFileW(wide); });
}

uint32_t DeleteFile(std::string_view path) {
  return OnWidePath(path, [](const wchar_t* wide) { return DeleteFileW(wide); });
}

uint32_t RemoveDirectory(std::string_view path) {
  return OnWidePath(path, [](const wchar_t* wide) { return RemoveDirectoryW(wide); });
}

uint32_t CreateDirectories(std::string_view path) {
  std::string folder(path);
  while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  if (IsDirectory(folder)) return kErrorSuccess;
  const std::string parent = ParentFolder(folder);
  if (!parent.empty() && parent.back() != ':' && !IsDirectory(parent)) {
    if (const uint32_t error = CreateDirectories(parent); error != kErrorSuccess) return error;
  }
  const std::optional<std::wstring> wide = win32::Widen(folder);
  if (!wide) return ERROR_NO_UNICODE_TRANSLATION;
  if (CreateDirectoryW(wide->c_str(), nullptr)) return kErrorSuccess;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS && IsDirectory(folder)) return kErrorSuccess;
  return error;
}

std::optional<std::vector<std::string>> List(std::string_view pattern) {
  const std::optional<std::wstring> widePattern = win32::Widen(pattern);
  if (!widePattern) return std::nullopt;
  WIN32_FIND_DATAW entry{};
  unique_find find(FindFirstFileW(widePattern->c_str(), &entry));
  if (!find) {
    // No match in an existing folder is an empty listing, not a failure.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::vector<std::string>();
    return std::nullopt;
  }
  std::vector<std::string> names;
  // A name without an exact UTF-8 form is left out: any narrow stand-in for
  // it could name a different file.
  do {
    if (std::optional<std::string> name = win32::Narrow(entry.cFileName)) names.push_back(std::move(*name));
  } while (FindNextFileW(find.get(), &entry));
  return names;
}

namespace {

// How Windows lists a path for the restart: MoveFileExW records its full
// path, in which letter case does not count.
std::string PendingForm(const std::string& path) {
  const std::optional<std::wstring> wide = win32::Widen(path);
  if (!wide) return path;
  std::wstring full(MAX_PATH, L'\0');
  DWORD length = GetFullPathNameW(wide->c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length);
    length = GetFullPathNameW(wide->c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) return path;
  full.resize(length);
  CharUpperBuffW(full.data(), length);
  return win32::Narrow(full).value_or(path);
}

// The paths PendingFileRenameOperations asks to delete now.
std::vector<std::string> PendingDeletionsNow() {
  const auto operations =
      registry::ReadMultiString(detail::kSessionManagerKey, detail::kPendingRenames, registry::View::Native);
  return operations ? detail::PendingDeletions(*operations) : std::vector<std::string>();
}

}  // namespace

uint32_t DeleteOnRestart(std::string_view path) { return DeleteOnRestart(std::vector<std::string>{std::string(path)}); }

// Each MoveFileExW appends to the list whatever it holds already, so only
// the paths it does not ask to delete yet are asked for.
uint32_t DeleteOnRestart(const std::vector<std::string>& paths) {
  uint32_t first = kErrorSuccess;
  for (const std::string& path : detail::NotYetPending(paths, PendingDeletionsNow(), PendingForm)) {
    const uint32_t result =
        OnWidePath(path, [](const wchar_t* wide) { return MoveFileExW(wide, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT); });
    if (first == kErrorSuccess) first = result;
  }
  return first;
}

std::optional<std::string> ReadAll(std::string_view path) {
  unique_file file = Open(path, "rb");
  if (!file) return std::nullopt;
  std::string content;
  char chunk[65536];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) content.append(chunk, n);
  if (std::ferror(file.get())) return std::nullopt;
  return content;
}

bool WriteAtomically(std::string_view path, std::string_view content, bool textMode) {
  const std::optional<std::wstring> target = win32::Widen(path);
  if (!target) return false;
  RemoveStaleTemporaries(*target);
  std::wstring temporary;
  if (!WriteTemporary(*target, textMode ? WithCrLf(content) : std::string(content), &temporary)) {
    DeleteTemporary(temporary);
    return false;
  }
  const auto replace = [&] { return ReplaceOrMove(temporary, *target); };
  const bool replaced = replace() || TryAgainWhileRefused(replace) ||
                        (Attributes(path) != INVALID_FILE_ATTRIBUTES &&
                         RewriteInPlace(*target, textMode ? WithCrLf(content) : std::string(content)));
  DeleteFileW(temporary.c_str());
  return replaced;
}

// The new file is made with its protection and moved over the old one, whose
// own protection (which ReplaceFileW would keep) goes with it. While a reader
// keeps the old file from being replaced, the write fails after its retries:
// the secret is never written into the old file, which that reader (and any
// handle opened under the old protection) could read.
bool WriteSecretAtomically(std::string_view path, std::string_view content, bool textMode) {
  const std::optional<std::wstring> target = win32::Widen(path);
  const unique_security_descriptor descriptor = SecretFileDescriptor();
  if (!target || !descriptor) return false;
  RemoveStaleTemporaries(*target);
  std::wstring temporary;
  if (!WriteProtectedTemporary(*target, textMode ? WithCrLf(content) : std::string(content), descriptor.get(),
                               &temporary)) {
    DeleteTemporary(temporary);
    return false;
  }
  const auto move = [&] {
    return MoveFileExW(temporary.c_str(), target->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  };
  const bool replaced = move() || TryAgainWhileRefused(move);
  DeleteTemporary(temporary);
  return replaced;
}

bool UpdateLocked(std::string_view path,
                  const std::function<std::optional<std::string>(const std::optional<std::string>&)>& change,
                  bool textMode) {
  const std::wstring lockPath = Wide(std::string(path) + ".lock");
  if (lockPath.empty()) return false;
  // A link at the lock file's name is opened as itself and refused.
  unique_handle lock(CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!lock || !GetFileInformationByHandle(lock.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    return false;
  }
  OVERLAPPED whole{};
  if (!LockWithinLimit(lock.get(), &whole)) return false;
  const std::optional<std::string> current = ReadAll(path);
  const std::optional<std::string> updated = change(current);
  // A store that is only read still sheds what a killed writer left.
  if (!updated) RemoveStaleTemporaries(Wide(path));
  const bool ok = !updated || WriteAtomically(path, *updated, textMode);
  UnlockFileEx(lock.get(), 0, MAXDWORD, MAXDWORD, &whole);
  return ok;
}

std::string SelfDirectory() {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
  if (n == 0 || n >= MAX_PATH * 4) return ".";
  const std::optional<std::string> self = win32::Narrow(std::wstring_view(buffer, n));
  return self ? ParentFolder(*self) : ".";
}

}  // namespace platform::files
