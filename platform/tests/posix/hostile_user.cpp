#include "platform/tests/hostile_user.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/posix/fileio.h"
#include "platform/posix/unique_fd.h"

namespace platform::testonly {

bool PlantFileNamed(const std::string& folder, const std::string& name) {
  // O_EXCL makes an existing name, even a dangling link, a failure.
  const posix::unique_fd file(
      ::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  return static_cast<bool>(file);
}

bool PlantPipe(const std::string& path) { return ::mkfifo(path.c_str(), 0666) == 0; }

bool PlantOtherUsersFile(const std::string& path) {
  constexpr uid_t kNobody = 65534;
  const posix::unique_fd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  // Giving a file away needs root.
  return file && ::fchown(file.get(), kNobody, kNobody) == 0;
}

HeldRegistryLock::HeldRegistryLock() {
  const char* root = std::getenv("QX_SYSTEM_ROOT");
  if (root == nullptr) return;
  const std::string hive = std::string(root) + "/registry.reg";
  posix::unique_fd lock;
  if (posix::LockExclusive(hive, &lock) != 0) return;
  // Releasing the descriptor keeps it open, and the lock held, after this scope.
  handle_ = lock.release();
  path_ = hive + ".lock";
}

HeldRegistryLock::~HeldRegistryLock() {
  // The temporary owner closes the descriptor at once, which frees the lock.
  if (handle_ != -1) posix::unique_fd released(handle_);
}

bool ExchangeNames(const std::string& first, const std::string& second) {
  return ::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0;
}

}  // namespace platform::testonly
