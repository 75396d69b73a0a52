// Files and folders on Linux: Windows-style paths are translated to the host's
// form, and Windows' listing and deletion rules are kept.
#include "platform/files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/common/error_result.h"
#include "platform/common/wildcard.h"
#include "platform/posix/fileio.h"
#include "platform/posix/hive_store.h"
#include "platform/posix/unique_fd.h"
#include "platform/syserror.h"
#include "platform/system.h"

namespace platform::files {

namespace {

bool HasDrivePrefix(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

std::string ForwardSlashes(std::string_view path) {
  std::string result(path);
  for (char& c : result) {
    if (c == '\\') c = '/';
  }
  return result;
}

// Splits "folder/pattern" at the last separator; a bare pattern lists ".".
void SplitPattern(const std::string& nativePattern, std::string* folder, std::string* pattern) {
  const auto slash = nativePattern.rfind('/');
  if (slash == std::string::npos) {
    *folder = ".";
    *pattern = nativePattern;
    return;
  }
  *folder = slash == 0 ? "/" : nativePattern.substr(0, slash);
  *pattern = nativePattern.substr(slash + 1);
}

}  // namespace

std::string NativePath(std::string_view path) {
  if (!HasDrivePrefix(path)) return ForwardSlashes(path);
  const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
  std::string rest = ForwardSlashes(path.substr(2));
  if (!rest.empty() && rest.front() != '/') rest.insert(rest.begin(), '/');
  return SystemRoot() + "/drive_" + drive + rest;
}

// An existing file is opened through OpenRegularFile: a FIFO, device or
// folder at its name is refused before it can block or be read (Windows never
// opens a folder as a file; the C library here would). A created one is
// opened close-on-exec, so no tool inherits it.
unique_file Open(std::string_view path, const char* mode) {
  const std::string native = NativePath(path);
  if (mode[0] != 'r') return unique_file(std::fopen(native.c_str(), (std::string(mode) + "e").c_str()));
  int error = 0;
  posix::unique_fd fd = posix::OpenRegularFile(native, std::strchr(mode, '+') != nullptr ? O_RDWR : O_RDONLY, &error);
  if (!fd) {
    errno = error;
    return unique_file();
  }
  unique_file file(::fdopen(fd.get(), mode));
  if (file) fd.release();
  return file;
}

bool IsDirectory(std::string_view path) {
  struct stat info {};
  return ::stat(NativePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(std::string_view path) {
  struct stat info {};
  return ::stat(NativePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsTrustedRegularFile(std::string_view path) {
  struct stat info {};
  return ::lstat(NativePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         (info.st_uid == ::geteuid() || info.st_uid == 0);
}

bool IsLink(std::string_view path) {
  struct stat info {};
  return ::lstat(NativePath(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

uint32_t DeleteLink(std::string_view path) {
  const std::string native = NativePath(path);
  if (!IsLink(path)) return kErrorInvalidParameter;
  return platform::detail::ResultOf(::unlink(native.c_str()) == 0);
}

uint32_t DeleteFile(std::string_view path) {
  const std::string native = NativePath(path);
  struct stat info {};
  if (::lstat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return kErrorAccessDenied;
  return platform::detail::ResultOf(::unlink(native.c_str()) == 0);
}

uint32_t RemoveDirectory(std::string_view path) {
  if (::rmdir(NativePath(path).c_str()) == 0) return kErrorSuccess;
  // Windows reports a folder that still has entries as ERROR_DIR_NOT_EMPTY;
  // the callers only need to know that it stayed.
  return errno == ENOTEMPTY ? kErrorAccessDenied : WindowsErrorFromErrno(errno);
}

uint32_t CreateDirectories(std::string_view path) {
  std::string native = NativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  for (size_t slash = native.find('/', 1);; slash = native.find('/', slash + 1)) {
    const std::string prefix = native.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return WindowsErrorFromErrno(errno);
    if (slash == std::string::npos) break;
  }
  return IsDirectory(path) ? kErrorSuccess : kErrorPathNotFound;
}

std::optional<std::vector<std::string>> List(std::string_view pattern) {
  std::string folder;
  std::string namePattern;
  SplitPattern(NativePath(pattern), &folder, &namePattern);
  const posix::unique_dir dir(::opendir(folder.c_str()));
  if (!dir) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (MatchesWildcard(namePattern, entry->d_name)) names.emplace_back(entry->d_name);
  }
  return names;
}

uint32_t DeleteOnRestart(std::string_view path) { return posix::RecordPendingDeletes({std::string(path)}); }

uint32_t DeleteOnRestart(const std::vector<std::string>& paths) {
  return paths.empty() ? kErrorSuccess : posix::RecordPendingDeletes(paths);
}

std::optional<std::string> ReadAll(std::string_view path) {
  int error = 0;
  return posix::ReadWholeFile(NativePath(path), &error);
}

// Linux line ends are "\n" already, so text mode changes nothing here.
bool WriteAtomically(std::string_view path, std::string_view content, bool /*textMode*/) {
  return posix::ReplaceFileAtomically(NativePath(path), content) == 0;
}

bool WriteSecretAtomically(std::string_view path, std::string_view content, bool /*textMode*/) {
  return posix::ReplaceFileAtomically(NativePath(path), content, posix::Readers::OwnerOnly) == 0;
}

bool UpdateLocked(std::string_view path,
                  const std::function<std::optional<std::string>(const std::optional<std::string>&)>& change,
                  bool textMode) {
  const std::string native = NativePath(path);
  posix::unique_fd lock;
  if (posix::LockExclusive(native, &lock) != 0) return false;
  int error = 0;
  std::optional<std::string> current = posix::ReadWholeFile(native, &error);
  if (!current && error != ENOENT) return false;
  const std::optional<std::string> updated = change(current);
  if (!updated) {
    // A store that is only read still sheds what a killed writer left.
    posix::RemoveStaleTemporaries(native);
    return true;
  }
  (void)textMode;  // a Linux line end is the "\n" itself
  return posix::ReplaceFileAtomically(native, *updated) == 0;
}

std::string SelfDirectory() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  std::string self(buffer, static_cast<size_t>(n));
  const auto slash = self.rfind('/');
  return slash == 0 ? "/" : self.substr(0, slash);
}

}  // namespace platform::files
