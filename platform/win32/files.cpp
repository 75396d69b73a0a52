// Files and folders through the Win32 file functions; paths are used as the
// programs build them.
#include <windows.h>
// The facility's own DeleteFile and RemoveDirectory, not the A/W macros.
#undef DeleteFile
#undef RemoveDirectory

#include <algorithm>

#include "platform/files.h"
#include "platform/syserror.h"
#include "platform/win32/handles.h"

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

bool WriteAndFlush(const std::string& path, std::string_view content) {
  UniqueHandle file(
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return false;
  while (!content.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size(), 1u << 20));
    if (!WriteFile(file.Get(), content.data(), chunk, &written, nullptr)) return false;
    content.remove_prefix(written);
  }
  return FlushFileBuffers(file.Get()) != 0;
}

// The Windows call's result as an error code: 0, or the call's last error.
uint32_t ResultOf(BOOL succeeded) { return succeeded ? 0u : static_cast<uint32_t>(GetLastError()); }

DWORD Attributes(std::string_view path) { return GetFileAttributesA(std::string(path).c_str()); }

}  // namespace

std::string NativePath(std::string_view path) { return std::string(path); }

unique_file Open(std::string_view path, const char* mode) {
  return unique_file(std::fopen(std::string(path).c_str(), mode));
}

bool IsDirectory(std::string_view path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsRegularFile(std::string_view path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

uint32_t DeleteFile(std::string_view path) { return ResultOf(DeleteFileA(std::string(path).c_str())); }

uint32_t RemoveDirectory(std::string_view path) { return ResultOf(RemoveDirectoryA(std::string(path).c_str())); }

uint32_t CreateDirectories(std::string_view path) {
  std::string folder(path);
  while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  if (IsDirectory(folder)) return kErrorSuccess;
  const std::string parent = ParentFolder(folder);
  if (!parent.empty() && parent.back() != ':' && !IsDirectory(parent)) {
    if (const uint32_t error = CreateDirectories(parent); error != kErrorSuccess) return error;
  }
  if (CreateDirectoryA(folder.c_str(), nullptr)) return kErrorSuccess;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS && IsDirectory(folder)) return kErrorSuccess;
  return error;
}

std::optional<std::vector<std::string>> List(std::string_view pattern) {
  WIN32_FIND_DATAA entry{};
  UniqueFind find(FindFirstFileA(std::string(pattern).c_str(), &entry));
  if (!find.Valid()) {
    // No match in an existing folder is an empty listing, not a failure.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::vector<std::string>();
    return std::nullopt;
  }
  std::vector<std::string> names;
  do {
    names.emplace_back(entry.cFileName);
  } while (FindNextFileA(find.Get(), &entry));
  return names;
}

uint32_t DeleteOnRestart(std::string_view path) {
  return ResultOf(MoveFileExA(std::string(path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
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
  const std::string target(path);
  const std::string temporary = target + ".tmp" + std::to_string(GetCurrentProcessId());
  if (!WriteAndFlush(temporary, textMode ? WithCrLf(content) : std::string(content))) {
    DeleteFileA(temporary.c_str());
    return false;
  }
  if (MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  DeleteFileA(temporary.c_str());
  return false;
}

bool UpdateLocked(std::string_view path,
                  const std::function<std::optional<std::string>(const std::optional<std::string>&)>& change) {
  const std::string lockPath = std::string(path) + ".lock";
  UniqueHandle lock(CreateFileA(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!lock.Valid()) return false;
  OVERLAPPED whole{};
  if (!LockFileEx(lock.Get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) return false;
  const std::optional<std::string> current = ReadAll(path);
  const std::optional<std::string> updated = change(current);
  const bool ok = !updated || WriteAtomically(path, *updated);
  UnlockFileEx(lock.Get(), 0, MAXDWORD, MAXDWORD, &whole);
  return ok;
}

std::string SelfDirectory() {
  char buffer[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  if (n == 0 || n >= sizeof buffer) return ".";
  return ParentFolder(std::string(buffer, n));
}

}  // namespace platform::files
