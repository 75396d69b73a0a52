// Low-level file helpers of the Linux build, in errno terms: the whole-file
// read, the atomic replace and the exclusive lock that the files facility,
// the catalog, the machine lock and the registry hive's store share with the
// emulation above them (the registry and the service manager).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/common/errno_error.h"
#include "platform/common/lock_wait.h"
#include "platform/posix/unique_fd.h"

namespace platform::posix {

// Opens a file for reading without waiting on it: a FIFO, device or folder at
// the name is refused (EINVAL, EISDIR for a folder) before anything is read.
// The descriptor blocks again once it is known to be a regular file.
unique_fd OpenRegularFile(const std::string& path, int flags, int* error);

// The whole file; empty optional with *error = errno when it cannot be read
// (also when it is no regular file).
std::optional<std::string> ReadWholeFile(const std::string& path, int* error);

// Who may read the new file of ReplaceFileAtomically.
enum class Readers {
  // The old file's permission bits, when the old file is a regular file of
  // this user (never through a link, never setuid or setgid); otherwise, and
  // for a new file, the owner alone.
  AsBefore,
  // The owner alone (0600), whatever the old file allowed: it holds secrets.
  OwnerOnly,
};

// Replaces the file whole: a temporary file in the same folder (named as
// files::detail::TemporaryName says), written, flushed to disk and renamed
// over the target (the folder is not flushed).
// Temporary files of the same target that a killed writer of this user left
// behind are removed first. Returns 0 or an errno value.
int ReplaceFileAtomically(const std::string& path, std::string_view content, Readers readers = Readers::AsBefore);

// Removes the temporary files of `path` that killed writers of this user
// left: their writer no longer exists and nobody holds their lock.
void RemoveStaleTemporaries(const std::string& path);

// Whether the descriptor is a regular file owned by this user.
bool OwnRegularFile(int fd);

// The mode of the emulated machine's folders (the system folder, the service
// manager's folders): only their owner writes them.
constexpr mode_t kSystemFolderMode = 0755;

// Makes the folder and its missing parents with exactly `mode`, whatever the
// caller's umask; folders that exist are left as they are. 0 or an errno
// value (ENOTDIR when something else is at the name).
int MakeFolders(const std::string& path, mode_t mode);

// Why TakeLockFile did not give the lock.
enum class LockResult {
  Taken,
  Held,       // another process held it for the whole bounded wait
  Untrusted,  // the lock file is a link, no regular file, or another user's
  Failed,     // the system refused; *error holds errno
};

// Takes an exclusive lock on the lock file at `lockPath`, created 0600 when
// missing and opened without following a link. Only a regular file owned by
// this user is used (one that others could open would let them hold the
// lock); one of this user with other modes (an older version's) is replaced
// by a new file, so that descriptors others opened on it lock nothing. A held lock is waited for as `wait` says, never
// without a limit. The lock lasts until the descriptor in `lock` closes.
LockResult TakeLockFile(const std::string& lockPath, unique_fd* lock, int* error,
                        const files::LockWait& wait = files::detail::CurrentLockWait());

// TakeLockFile on "<path>.lock", waiting as files::SetLockWait says, in errno terms: 0, EBUSY (held), EPERM
// (untrusted lock file) or the system's errno.
int LockExclusive(const std::string& path, unique_fd* lock);

}  // namespace platform::posix
