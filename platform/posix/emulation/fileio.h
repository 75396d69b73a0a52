// Low-level file helpers of the Linux emulation, in errno terms: the
// whole-file read, the atomic replace and the exclusive lock that the files
// facility and the registry hive share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/detail/errno_error.h"
#include "platform/posix/unique_fd.h"

namespace platform::posix {

// The whole file; empty optional with *error = errno when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path, int* error);

// Replaces the file whole: a temporary file in the same folder, written,
// flushed to disk and renamed over the target (the folder is not flushed).
// The new file keeps the old
// one's permissions; a file that did not exist is made readable and
// writable by its owner only. Temporary files of the same target that a
// killed writer left behind are removed first. Returns 0 or an errno value.
int ReplaceFileAtomically(const std::string& path, std::string_view content);

// Removes the temporary files of `path` that killed writers left: their
// writer no longer exists and nobody holds their lock.
void RemoveStaleTemporaries(const std::string& path);

// Takes an exclusive lock on "<path>.lock" (created when missing); the lock
// is held until the returned descriptor closes. Returns 0 or an errno value.
int LockExclusive(const std::string& path, UniqueFd* lock);

}  // namespace platform::posix
