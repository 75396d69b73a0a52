#include "platform/machinelock.h"

#include <cerrno>

#include "platform/posix/fileio.h"
#include "platform/posix/hive_store.h"
#include "platform/syserror.h"
#include "platform/system.h"

namespace platform {

struct MachineLock::Impl {
  posix::unique_fd fd;
};

namespace {

// Fills the outcome of a lock file that was not taken; false then. The run
// lock held is another run, said without a file name; any other held lock
// file is named.
bool Taken(posix::LockResult result, int error, const std::string& lockPath, bool isRunLock, bool* busy, uint32_t* code,
           std::string* what) {
  switch (result) {
    case posix::LockResult::Taken:
      return true;
    case posix::LockResult::Held:
      *busy = true;
      if (isRunLock) return false;
      break;
    case posix::LockResult::Untrusted:
      *code = kErrorAccessDenied;
      break;
    case posix::LockResult::Failed:
      // The system's own text says why ("write protected" for a read-only
      // system folder, not a missing file).
      *code = WindowsErrorFromErrno(error);
      return false;
  }
  if (what != nullptr) *what = lockPath;
  return false;
}

}  // namespace

std::optional<MachineLock> MachineLock::Take(const std::string& name, bool* busy, uint32_t* error, std::string* what) {
  *busy = false;
  *error = 0;
  if (what != nullptr) what->clear();
  posix::MakeFolders(SystemRoot(), posix::kSystemFolderMode);
  const std::string path = SystemRoot() + "/" + name + ".lock";
  // The machine lock is not waited for: another run is reported at once.
  files::LockWait noWait;
  noWait.limit = std::chrono::milliseconds(0);
  posix::unique_fd fd;
  int errnoValue = 0;
  // The errno value is read only once the lock file's call has set it (an
  // argument list would be free to read it first).
  const posix::LockResult machine = posix::TakeLockFile(path, &fd, &errnoValue, noWait);
  if (!Taken(machine, errnoValue, path, true, busy, error, what)) return std::nullopt;
  // Every write of the registry takes its lock. It is looked at once here,
  // so that a run that would have to wait on it stops before it changes
  // anything; later writes wait for it as always, within their bound.
  const std::string hiveLock = posix::HivePath() + ".lock";
  posix::unique_fd probe;
  const posix::LockResult registry = posix::TakeLockFile(hiveLock, &probe, &errnoValue);
  if (!Taken(registry, errnoValue, hiveLock, false, busy, error, what)) return std::nullopt;
  return MachineLock(std::make_unique<Impl>(Impl{std::move(fd)}));
}

MachineLock::MachineLock(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MachineLock::MachineLock(MachineLock&&) noexcept = default;
MachineLock& MachineLock::operator=(MachineLock&&) noexcept = default;
MachineLock::~MachineLock() = default;

}  // namespace platform
