// Files and folders through the wide Win32 file functions; paths are used as
// the programs build them, in UTF-8, converted exactly. A path that cannot be
// converted exactly reaches nothing (ERROR_NO_UNICODE_TRANSLATION), so no call
// ever lands on a look-alike of the given path.
#include <windows.h>
// The facility's own DeleteFile and RemoveDirectory, not the A/W macros.
#undef DeleteFile
#undef RemoveDirectory

#include <algorithm>
#include <cerrno>

#include "platform/detail/error_result.h"
#include "platform/detail/replace_retry.h"
#include "platform/files.h"
#include "platform/syserror.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"

namespace platform::files {

namespace {

using win32::UniqueFind;
using win32::UniqueHandle;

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

bool WriteAndFlush(const std::wstring& path, std::string_view content) {
  UniqueHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file && WriteWhole(file.get(), content) && FlushFileBuffers(file.get()) != 0;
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
bool RetryReplace(const std::wstring& temporary, const std::wstring& target) {
  const ReplaceRetry& retry = detail::CurrentReplaceRetry();
  for (int round = 0; round < retry.rounds; ++round) {
    retry.pause(retry.interval);
    if (ReplaceOrMove(temporary, target)) return true;
  }
  return false;
}

// The last resort while the reader stays: the content written over the old
// file's own, which such readers allow (they share writing). The file keeps
// its security; only this write is not atomic.
bool RewriteInPlace(const std::wstring& target, std::string_view content) {
  UniqueHandle file(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file && WriteWhole(file.get(), content) && SetEndOfFile(file.get()) != 0 && FlushFileBuffers(file.get()) != 0;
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
  return unique_file(_wfopen(wide->c_str(), wideMode->c_str()));
}

bool IsDirectory(std::string_view path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsRegularFile(std::string_view path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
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
  UniqueFind find(FindFirstFileW(widePattern->c_str(), &entry));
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

uint32_t DeleteOnRestart(std::string_view path) {
  return OnWidePath(path, [](const wchar_t* wide) { return MoveFileExW(wide, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT); });
}

uint32_t DeleteOnRestart(const std::vector<std::string>& paths) {
  uint32_t first = kErrorSuccess;
  for (const std::string& path : paths) {
    const uint32_t result = DeleteOnRestart(std::string_view(path));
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
  const std::wstring temporary = *target + L".tmp" + std::to_wstring(GetCurrentProcessId());
  if (!WriteAndFlush(temporary, textMode ? WithCrLf(content) : std::string(content))) {
    DeleteFileW(temporary.c_str());
    return false;
  }
  const bool replaced = ReplaceOrMove(temporary, *target) || RetryReplace(temporary, *target) ||
                        (Attributes(path) != INVALID_FILE_ATTRIBUTES &&
                         RewriteInPlace(*target, textMode ? WithCrLf(content) : std::string(content)));
  DeleteFileW(temporary.c_str());
  return replaced;
}

bool UpdateLocked(std::string_view path,
                  const std::function<std::optional<std::string>(const std::optional<std::string>&)>& change,
                  bool textMode) {
  const std::wstring lockPath = Wide(std::string(path) + ".lock");
  if (lockPath.empty()) return false;
  UniqueHandle lock(CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!lock) return false;
  OVERLAPPED whole{};
  if (!LockFileEx(lock.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) return false;
  const std::optional<std::string> current = ReadAll(path);
  const std::optional<std::string> updated = change(current);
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
