#include "platform/posix/emulation/fileio.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/syserror.h"

namespace platform::posix {

std::optional<std::string> ReadWholeFile(const std::string& path, int* error) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    *error = errno;
    return std::nullopt;
  }
  std::string content;
  std::vector<char> chunk(65536);
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk.data(), chunk.size());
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

// A write beyond the file-size limit must fail with EFBIG and be reported,
// not end the process with SIGXFSZ before it can say anything.
void IgnoreFileSizeSignal() {
  static const bool ignored = [] { return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR; }();
  (void)ignored;
}

std::string TemporaryPrefix(const std::string& path) { return path + ".tmp."; }

// Temporary twins are named "<path>.tmp.<writer's pid>.<random>", and their
// writer holds a lock on them until they are renamed or removed.
std::optional<pid_t> WriterOf(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const std::string rest = name.substr(prefix.size());
  const auto dot = rest.find('.');
  if (dot == 0 || dot == std::string::npos) return std::nullopt;
  pid_t pid = 0;
  for (char c : rest.substr(0, dot)) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

bool ProcessGone(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

void RemoveStaleTemporaries(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string prefix = TemporaryPrefix(slash == std::string::npos ? path : path.substr(slash + 1));
  UniqueDir dir(::opendir(folder.c_str()));
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::optional<pid_t> writer = WriterOf(entry->d_name, prefix);
    if (!writer || !ProcessGone(*writer)) continue;
    const std::string stale = folder + "/" + entry->d_name;
    UniqueFd fd(::open(stale.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) ::unlink(stale.c_str());
  }
}

namespace {

// Writes the temporary twin of `path` and flushes it, leaving its name in
// *tempPath and, in `lock`, its descriptor, which holds the twin's lock until
// closed; returns 0 or an errno value. A new
// file is the owner's alone (it may hold secrets); a replaced one keeps its
// mode.
int WriteTemporary(const std::string& path, std::string_view content, std::string* tempPath, UniqueFd* lock) {
  IgnoreFileSizeSignal();
  std::string name = TemporaryPrefix(path) + std::to_string(::getpid()) + ".XXXXXX";
  UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
  if (!fd) return errno;
  ::flock(fd.get(), LOCK_EX | LOCK_NB);
  struct stat old {};
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0600;
  int error = ::fchmod(fd.get(), mode) == 0 ? 0 : errno;
  if (error == 0) error = WriteAll(fd.get(), content);
  if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
  if (error != 0) {
    ::unlink(name.c_str());
    return error;
  }
  *tempPath = name;
  *lock = std::move(fd);
  return 0;
}

}  // namespace

int ReplaceFileAtomically(const std::string& path, std::string_view content) {
  RemoveStaleTemporaries(path);
  std::string tempPath;
  UniqueFd lock;
  const int error = WriteTemporary(path, content, &tempPath, &lock);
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
  if (!fd) fd = UniqueFd(::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return errno;
  while (::flock(fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return errno;
  }
  *lock = std::move(fd);
  return 0;
}

}  // namespace platform::posix
