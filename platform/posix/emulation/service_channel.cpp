/*
 * Keeps the run state of emulated services in one folder each and answers from it whether a
 * service runs, what it last reported and whether it is to be deleted. The lock decides about
 * life, while the status file only repeats what was last written, so callers ask ProcessAlive
 * before they believe ReadChannelStatus. Signals go out only after the process id has been matched
 * against the lock file. Removal takes the registry key first and the folder second, and
 * ClearRemnants finishes what was interrupted between the two.
 */
#include "platform/posix/emulation/service_channel.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cwctype>
#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/files.h"
#include "platform/posix/fileio.h"
#include "platform/posix/text.h"
#include "platform/posix/unique_fd.h"
#include "platform/registry.h"
#include "platform/system.h"

namespace platform::service::posix {

std::string Utf8(const std::wstring& text) { return platform::posix::NarrowFromWide(text); }

namespace {

constexpr const char* kServicesKey = "SYSTEM\\CurrentControlSet\\Services\\";

std::string ServicesDir() { return platform::SystemRoot() + "/services"; }

// The tombstone is a sibling of the folder: process 4321 renames services/spooler to
// services/spooler\deleted.4321. An older tombstone of that name has to go first, because a rename
// onto a folder that is not empty fails. Errors are ignored; what stays behind is left to
// ClearRemnants.
void RemoveRunState(const std::string& dir) {
  const std::string tombstone = dir + kTombstoneMark + std::to_string(getpid());
  std::error_code ignored;
  std::filesystem::remove_all(tombstone, ignored);  // left by a killed process of the same id
  std::filesystem::rename(dir, tombstone, ignored);
  std::filesystem::remove_all(tombstone, ignored);
}

}  // namespace

std::string ConfigKey(const std::wstring& name) { return kServicesKey + Utf8(name); }

std::string RunStateDir(const std::wstring& name) {
  // Service names compare without regard to letter case.
  std::wstring folded;
  // Folding gives Spooler and SPOOLER the same folder, and with it the same lock and status.
  for (wchar_t c : name) folded += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return ServicesDir() + "/" + Utf8(folded);
}

std::optional<ChannelStatus> ReadChannelStatus(const std::string& dir) {
  std::optional<std::string> text = platform::files::ReadAll(dir + "/status");
  if (!text) return std::nullopt;
  std::istringstream in(*text);
  uint32_t state = 0;
  uint32_t accepts = 0;
  ChannelStatus result;
  // A missing or malformed field rejects the whole line, so a caller gets all five values or none.
  if (!(in >> state >> result.status.waitHintMs >> accepts >> result.pid >> result.controlsHandled)) {
    return std::nullopt;
  }
  // Checked before the cast, so no number outside Stopped to Paused gets out as a State.
  if (state < static_cast<uint32_t>(State::Stopped) || state > static_cast<uint32_t>(State::Paused)) {
    return std::nullopt;
  }
  result.status.state = static_cast<State>(state);
  result.status.acceptsStop = accepts != 0;
  return result;
}

bool WriteChannelStatus(const std::string& dir, const ChannelStatus& status) {
  std::ostringstream out;
  out << static_cast<uint32_t>(status.status.state) << ' ' << status.status.waitHintMs << ' '
      << (status.status.acceptsStop ? 1 : 0) << ' ' << status.pid << ' ' << status.controlsHandled << '\n';
  return platform::files::WriteAtomically(dir + "/status", out.str());
}

namespace {

// The service's lock file, opened without waiting and never through a link;
// empty when it is missing or no regular file.
platform::posix::unique_fd OpenLock(const std::string& dir) {
  int error = 0;
  return platform::posix::OpenRegularFile(dir + "/lock", O_RDONLY | O_NOFOLLOW, &error);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the process keeps a descriptor of the file `lock` describes open.
bool HoldsOpen(pid_t pid, const struct stat& lock) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  const platform::posix::unique_dir dir(opendir(fds.c_str()));
  if (!dir) return false;
  while (const dirent* entry = readdir(dir.get())) {
    struct stat info {};
    // stat follows the /proc link to the open file itself, and device and inode identify it
    // whatever its path. A descriptor closed since readdir makes stat fail and is passed over.
    if (entry->d_name[0] != '.' && stat((fds + "/" + entry->d_name).c_str(), &info) == 0 && SameFile(info, lock)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool ProcessAlive(const std::string& dir) {
  // Closing the descriptor also drops the lock if we just took it.
  const platform::posix::unique_fd fd = OpenLock(dir);
  if (!fd) return false;
  // A probe that does not wait: if the lock can be taken, nobody held it. Any failure of flock
  // counts as alive.
  return flock(fd.get(), LOCK_EX | LOCK_NB) != 0;
}

int SignalServiceProcess(const std::string& dir, pid_t pid, int signal) {
  // kill would take 0 for the caller's own process group and a negative number for other groups; a
  // status without a process carries pid 0.
  if (pid <= 0) return ESRCH;
  // The process is pinned before HoldsOpen looks it up by id. Should it end and its id be reused
  // in between, the signal fails instead of reaching the newcomer.
  const platform::posix::unique_fd pidfd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  // Without pidfds (an old kernel, or a filter that refuses the call) the
  // check and the signal go by the id.
  if (!pidfd && errno != ENOSYS && errno != EPERM) return ESRCH;
  const platform::posix::unique_fd lock = OpenLock(dir);
  struct stat info {};
  if (!lock || fstat(lock.get(), &info) != 0 || !HoldsOpen(pid, info)) return ESRCH;
  const long sent = pidfd ? syscall(SYS_pidfd_send_signal, pidfd.get(), signal, nullptr, 0) : kill(pid, signal);
  return sent == 0 ? 0 : errno;
}

bool MarkedForDeletion(const std::string& dir) {
  std::error_code ignored;
  return std::filesystem::exists(dir + kDeletedMarker, ignored);
}

void RemoveService(const std::wstring& name) {
  platform::registry::DeleteKeyTree(ConfigKey(name), platform::registry::View::Native);
  RemoveRunState(RunStateDir(name));
}

void ClearRemnants() {
  // The names first: the removals below change the folder being read.
  std::vector<std::string> folders;
  std::error_code ec;
  // When the services folder cannot be read, ec ends the loop and there is nothing to clear.
  for (std::filesystem::directory_iterator it(ServicesDir(), ec), end; !ec && it != end; it.increment(ec)) {
    folders.push_back(it->path().filename().string());
  }
  // Folder names are in lower case while keys keep the caller's spelling, so the test below relies
  // on key lookup ignoring case. A folder without a key stays while its process lives, since a
  // service completing its own deletion still holds the lock.
  for (const std::string& folder : folders) {
    const std::string dir = ServicesDir() + "/" + folder;
    if (folder.find(kTombstoneMark) != std::string::npos) {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    } else if (!platform::registry::KeyExists(kServicesKey + folder, platform::registry::View::Native) &&
               !ProcessAlive(dir)) {
      RemoveRunState(dir);
    }
  }
}

}  // namespace platform::service::posix
