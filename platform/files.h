// Files and folders. Paths are accepted in the Windows form the programs
// build ("D:/Rt\\etc\\ldap.conf": either separator, possibly mixed); on Linux
// they are translated to the host's form by NativePath.
//
// Result convention: operations that stand for a Windows call give a Windows
// error code, 0 for success; lookups give an empty optional when absent.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unique_resource.h"

namespace platform::files {

// The host's form of a Windows-style path. Linux: every "\\" becomes "/", and
// a drive prefix "X:" maps to "$QX_SYSTEM_ROOT/drive_x". Windows: unchanged.
std::string NativePath(std::string_view path);

// A C library stream, closed with fclose.
using unique_file = UniqueResource<CloseWith<std::FILE*, std::fclose>>;

// fopen over NativePath; errno tells why it failed.
unique_file Open(std::string_view path, const char* mode);

bool IsDirectory(std::string_view path);
bool IsRegularFile(std::string_view path);
// A regular file reached without a link whose owner is the running user or
// the system's own account: Linux the running user or root; Windows the
// running user, SYSTEM or the Administrators group. What another local
// account made in a folder everyone may write (TEMP) is none.
bool IsTrustedRegularFile(std::string_view path);

// True when the path itself is a link: a symbolic link (Linux), or any
// reparse point such as a directory junction or symbolic link (Windows).
// The link is not followed.
bool IsLink(std::string_view path);
// Deletes the link itself, whether it leads to a file or a folder; never
// touches what it leads to.
uint32_t DeleteLink(std::string_view path);

// DeleteFileA: deletes a file, never a directory (ERROR_ACCESS_DENIED then).
uint32_t DeleteFile(std::string_view path);
// RemoveDirectoryA: removes an empty directory only.
uint32_t RemoveDirectory(std::string_view path);
// Creates a directory and its missing parents.
uint32_t CreateDirectories(std::string_view path);

// Entry names matching a Windows search pattern ("C:/dir\\*.*",
// "dir/RKWeb*.*"), as FindFirstFile/FindNextFile list them, "." and ".."
// included when the pattern matches them. "*.*" also matches names without a
// dot. Empty optional when the folder does not exist or cannot be listed.
std::optional<std::vector<std::string>> List(std::string_view pattern);

// MoveFileEx(path, NULL, MOVEFILE_DELAY_UNTIL_REBOOT): asks for the path to be
// deleted when the machine next restarts. Linux records it where Windows does:
// the PendingFileRenameOperations value of the Session Manager key. A path
// that list already asks to delete is not asked for again (Windows would add
// it once more at every call; the same path in another letter case or with
// other separators counts as the same there), so repeated purges of what
// cannot be deleted leave the list as the first one left it.
uint32_t DeleteOnRestart(std::string_view path);
// The same for several paths, recorded in their order. Linux records them
// all with one change of the hive, however many they are; Windows asks for
// each in turn, and every path is asked for even after a refusal, whose code
// (the first) is the result.
uint32_t DeleteOnRestart(const std::vector<std::string>& paths);

// Whole-file helpers used by our stand-ins and the Linux emulation.
std::optional<std::string> ReadAll(std::string_view path);
// Replaces the file whole: a temporary file beside it, flushed to disk, then
// renamed over it. A crash leaves the old or the new content, never a mix.
// With `textMode`, each "\n" of the content is written as the platform's
// line end (CR LF on Windows, LF on Linux), as a file opened with "wt" would.
bool WriteAtomically(std::string_view path, std::string_view content, bool textMode = false);
// WriteAtomically for a file that holds secrets: readable by the system and
// administrators only, whatever the old file or the folder allowed. Linux:
// 0600, owned by the running user; Windows: an explicit protected access list
// granting SYSTEM and Administrators full control, set on the new file before
// its content is written.
bool WriteSecretAtomically(std::string_view path, std::string_view content, bool textMode = false);
// Windows refuses to replace a file while another process holds it open
// without delete sharing (an editor, a log viewer, a backup agent). The
// replace is then tried again `rounds` times with `pause` between tries, and
// after that the file is rewritten in place, which such readers allow. The
// replaced file keeps its security either way. Tests put a pause in place
// that does not sleep; an empty pause restores the real one. Linux renames
// over open files, so nothing waits there.
struct ReplaceRetry {
  int rounds = 20;
  std::chrono::milliseconds interval{50};
  std::function<void(std::chrono::milliseconds)> pause;
};
void SetReplaceRetry(ReplaceRetry retry);

// A lock that another process holds is waited for at most `limit`, looked at
// again every `interval`; then the operation that needed it fails instead of
// waiting on (Linux: the lock files of the emulated machine and of
// UpdateLocked; Windows: UpdateLocked's). Tests put a pause in place that does
// not sleep; an empty pause restores the real one.
struct LockWait {
  std::chrono::milliseconds limit{10000};
  std::chrono::milliseconds interval{100};
  std::function<void(std::chrono::milliseconds)> pause;
};
void SetLockWait(LockWait wait);

// Read-modify-write under an exclusive lock (a lock file beside the target).
// `change` gets the current content (empty optional when the file is missing)
// and returns the new content, or an empty optional to leave the file alone.
// Returns false when the lock or the write failed (a lock held past the
// LockWait limit too). `textMode` as for WriteAtomically.
bool UpdateLocked(std::string_view path,
                  const std::function<std::optional<std::string>(const std::optional<std::string>&)>& change,
                  bool textMode = false);

// The folder holding the running executable (native form).
std::string SelfDirectory();

}  // namespace platform::files
