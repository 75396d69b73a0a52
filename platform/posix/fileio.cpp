#include "platform/posix/fileio.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/syserror.h"

namespace platform::posix {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

int UniqueFd::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

std::optional<std::string> ReadWholeFile(const std::string& path, int* error) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) {
    *error = errno;
    return std::nullopt;
  }
  std::string content;
  std::vector<char> chunk(65536);
  for (;;) {
    const ssize_t n = ::read(fd.Get(), chunk.data(), chunk.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return std::nullopt;
    }
    content.append(chunk.data(), static_cast<size_t>(n));
  }
  *error = 0;
  return content;
}

namespace {

int WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    content.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// Writes the temporary twin of `path` and flushes it; returns its name.
int WriteTemporary(const std::string& path, std::string_view content, std::string* tempPath) {
  std::string name = path + ".tmp.XXXXXX";
  UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
  if (!fd.Valid()) return errno;
  struct stat old {};
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  int error = ::fchmod(fd.Get(), mode) == 0 ? 0 : errno;
  if (error == 0) error = WriteAll(fd.Get(), content);
  if (error == 0 && ::fsync(fd.Get()) != 0) error = errno;
  if (error != 0) {
    ::unlink(name.c_str());
    return error;
  }
  *tempPath = name;
  return 0;
}

}  // namespace

int ReplaceFileAtomically(const std::string& path, std::string_view content) {
  std::string tempPath;
  const int error = WriteTemporary(path, content, &tempPath);
  if (error != 0) return error;
  if (::rename(tempPath.c_str(), path.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(tempPath.c_str());
    return renameError;
  }
  // The content was flushed before the rename, so even after a power loss
  // the name leads to the old file or the new one, never to a torn one; the
  // folder itself is not flushed (that would only make the new name
  // durable sooner, at a cost every small store write pays).
  return 0;
}

int LockExclusive(const std::string& path, UniqueFd* lock) {
  const std::string lockPath = path + ".lock";
  UniqueFd fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  // A lock file that exists but is not ours to write still serves for the
  // lock; whether the target may be written is decided by the caller.
  if (!fd.Valid()) fd = UniqueFd(::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) return errno;
  while (::flock(fd.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) return errno;
  }
  *lock = std::move(fd);
  return 0;
}

uint32_t WindowsErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return kErrorSuccess;
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case EEXIST:
      return kErrorAlreadyExists;
    case ENOMEM:
      return kErrorNotEnoughMemory;
    case EINVAL:
    case ENAMETOOLONG:
      return kErrorInvalidParameter;
    default:
      return kErrorAccessDenied;
  }
}

}  // namespace platform::posix
