#include "platform/posix/fileio.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/common/temporary_name.h"
#include "platform/syserror.h"

namespace platform::posix {

unique_fd OpenRegularFile(const std::string& path, int flags, int* error) {
  // Opening a FIFO without O_NONBLOCK waits for a writer that may never come.
  unique_fd fd(::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0) {
    *error = errno;
    return unique_fd();
  }
  if (!S_ISREG(info.st_mode)) {
    *error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return unique_fd();
  }
  const int status = ::fcntl(fd.get(), F_GETFL);
  if (status == -1 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0) {
    *error = errno;
    return unique_fd();
  }
  *error = 0;
  return fd;
}

std::optional<std::string> ReadWholeFile(const std::string& path, int* error) {
  unique_fd fd = OpenRegularFile(path, O_RDONLY, error);
  if (!fd) return std::nullopt;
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

// Temporary twins are named as files::detail::TemporaryName says, and their
// writer holds a lock on them until they are renamed or removed. The writer
// of a twin of the file named `base` (letter case counts).
std::optional<pid_t> WriterOf(std::string_view name, std::string_view base) {
  const std::optional<uint32_t> writer = files::detail::TemporaryWriter(name, base, std::equal_to<std::string_view>());
  if (!writer || *writer > static_cast<uint32_t>(std::numeric_limits<pid_t>::max())) return std::nullopt;
  return static_cast<pid_t>(*writer);
}

bool ProcessGone(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

bool OwnRegularFile(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

int MakeFolders(const std::string& path, mode_t mode) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (::mkdir(prefix.c_str(), mode) == 0) {
      // The caller's umask took bits away; only the folder made here is set.
      if (::chmod(prefix.c_str(), mode) != 0) return errno;
    } else if (errno != EEXIST) {
      return errno;
    }
    if (slash == std::string::npos || slash + 1 == path.size()) break;
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

// Removes the temporary twins of `path` that killed writers of this user
// left: their writer no longer exists and nobody holds their lock. Another
// user's file of that name is never ours to delete.
void RemoveStaleTemporaries(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  unique_dir dir(::opendir(folder.c_str()));
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::optional<pid_t> writer = WriterOf(entry->d_name, base);
    if (!writer || !ProcessGone(*writer)) continue;
    const std::string stale = folder + "/" + entry->d_name;
    unique_fd fd(::open(stale.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd && OwnRegularFile(fd.get()) && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) ::unlink(stale.c_str());
  }
}

namespace {

// The permission bits of the new file. The old file lends its bits only when
// it is a regular file of this user, looked at without following a link, and
// never its setuid, setgid or sticky bit: a file that someone else put at the
// name must not decide who reads what we write.
mode_t NewFileMode(const std::string& path, Readers readers) {
  constexpr mode_t kOwnerOnly = 0600;
  struct stat old {};
  if (readers == Readers::OwnerOnly || ::lstat(path.c_str(), &old) != 0) return kOwnerOnly;
  if (!S_ISREG(old.st_mode) || old.st_uid != ::geteuid()) return kOwnerOnly;
  return old.st_mode & 0777;
}

// A new temporary twin of `path` under a name nobody could guess beforehand,
// made 0600 and only when nothing is there (never a file or link planted
// under that name), so nobody else can open it before its mode is set. Its
// name goes to *name; returns 0 or an errno value.
int CreateTemporaryBeside(const std::string& path, std::string* name, unique_fd* fd) {
  using files::detail::Creation;
  int error = EIO;  // no random suffix to be had
  const auto create = [&](const std::string& candidate) {
    *fd = unique_fd(::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (*fd) return Creation::Made;
    if (errno == EEXIST) return Creation::NameTaken;
    error = errno;
    return Creation::Failed;
  };
  switch (files::detail::CreateUnderFreshName(path, static_cast<uint32_t>(::getpid()), create, name)) {
    case Creation::Made:
      return 0;
    case Creation::NameTaken:
      return EEXIST;
    case Creation::Failed:
      break;
  }
  return error;
}

// Writes the temporary twin of `path` and flushes it, leaving its name in
// *tempPath and, in `lock`, its descriptor, which holds the twin's lock until
// closed; returns 0 or an errno value.
int WriteTemporary(const std::string& path, std::string_view content, Readers readers, std::string* tempPath,
                   unique_fd* lock) {
  IgnoreFileSizeSignal();
  std::string name;
  unique_fd fd;
  if (const int error = CreateTemporaryBeside(path, &name, &fd); error != 0) return error;
  ::flock(fd.get(), LOCK_EX | LOCK_NB);
  int error = ::fchmod(fd.get(), NewFileMode(path, readers)) == 0 ? 0 : errno;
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

int ReplaceFileAtomically(const std::string& path, std::string_view content, Readers readers) {
  RemoveStaleTemporaries(path);
  std::string tempPath;
  unique_fd lock;
  const int error = WriteTemporary(path, content, readers, &tempPath, &lock);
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

namespace {

constexpr mode_t kLockFileMode = 0600;

LockResult OpenLockFile(const std::string& lockPath, unique_fd* fd, int* error);

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Puts a new lock file (this user's, 0600) in place of `old`, the file `fd`
// has open, and leaves the new one's descriptor in `fd`. Another run that
// replaced it first wins: its file is used, never replaced again.
LockResult ReplaceLockFile(const std::string& lockPath, const struct stat& old, unique_fd* fd, int* error) {
  std::string name = lockPath + ".new.XXXXXX";
  unique_fd fresh(::mkostemp(name.data(), O_CLOEXEC));
  if (!fresh) {
    *error = errno;
    return LockResult::Failed;
  }
  struct stat named {};
  const bool stillOld = ::lstat(lockPath.c_str(), &named) == 0 && SameFile(named, old);
  if (::fchmod(fresh.get(), kLockFileMode) != 0 || !stillOld || ::rename(name.c_str(), lockPath.c_str()) != 0) {
    *error = errno;
    ::unlink(name.c_str());
    if (!stillOld) return OpenLockFile(lockPath, fd, error);
    return LockResult::Failed;
  }
  *fd = std::move(fresh);
  return LockResult::Taken;
}

// The lock file, opened for writing (flock works on any descriptor, so one
// that others may open for reading would be theirs to hold as well).
LockResult OpenLockFile(const std::string& lockPath, unique_fd* fd, int* error) {
  *fd = unique_fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, kLockFileMode));
  if (!*fd) {
    *error = errno;
    return errno == ELOOP ? LockResult::Untrusted : LockResult::Failed;
  }
  struct stat info {};
  if (::fstat(fd->get(), &info) != 0) {
    *error = errno;
    return LockResult::Failed;
  }
  if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return LockResult::Untrusted;
  // A lock file an older run left with other modes may already be open to
  // others; a new mode would not close their descriptors, a new file does.
  if ((info.st_mode & 07777) != kLockFileMode) return ReplaceLockFile(lockPath, info, fd, error);
  return LockResult::Taken;
}

// Whether `path` still names the file `fd` has open.
bool StillNamed(const std::string& path, int fd) {
  struct stat named {};
  struct stat open {};
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && SameFile(named, open);
}

bool TryLock(int fd, int* error) {
  int result = 0;
  while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  *error = result == 0 ? 0 : errno;
  return result == 0;
}

}  // namespace

LockResult TakeLockFile(const std::string& lockPath, unique_fd* lock, int* error, const files::LockWait& wait) {
  *error = 0;
  unique_fd fd;
  if (const LockResult opened = OpenLockFile(lockPath, &fd, error); opened != LockResult::Taken) return opened;
  using files::detail::LockTry;
  const LockTry result = files::detail::TryWithinLimit(wait, [&] {
    if (!TryLock(fd.get(), error)) return *error == EWOULDBLOCK ? LockTry::Held : LockTry::Failed;
    // A lock on a file another run has just replaced locks nobody out: the
    // file the name leads to now is the lock.
    if (StillNamed(lockPath, fd.get())) return LockTry::Taken;
    const LockResult reopened = OpenLockFile(lockPath, &fd, error);
    if (reopened != LockResult::Taken) return LockTry::Failed;
    return TryLock(fd.get(), error) && StillNamed(lockPath, fd.get()) ? LockTry::Taken : LockTry::Held;
  });
  if (result == LockTry::Failed) return LockResult::Failed;
  if (result == LockTry::Held) {
    *error = 0;
    return LockResult::Held;
  }
  *lock = std::move(fd);
  return LockResult::Taken;
}

int LockExclusive(const std::string& path, unique_fd* lock) {
  int error = 0;
  switch (TakeLockFile(path + ".lock", lock, &error)) {
    case LockResult::Taken:
      return 0;
    case LockResult::Held:
      return EBUSY;
    case LockResult::Untrusted:
      return EPERM;
    case LockResult::Failed:
      break;
  }
  return error;
}

}  // namespace platform::posix
