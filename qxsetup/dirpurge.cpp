#include "qxsetup/dirpurge.h"

#include <optional>

#include "platform/files.h"
#include "platform/folder.h"
#include "platform/syserror.h"
#include "product/mbfmt1/mbfmt1.h"

namespace {

// The Windows path limit; a directory and entry name must fit it.
constexpr size_t kPathBufferSize = 260;

// "directory\\name" in a buffer of the Windows path limit; an empty optional
// when it does not fit, so that a path is never cut short and no other file
// ever named in its place.
std::optional<std::string> EntryPath(const char* directory, const char* name) {
  char buffer[kPathBufferSize];
  const int length = mbfmt_snprintf(buffer, sizeof buffer, "%s\\%s", directory, name);
  if (length < 0 || static_cast<size_t>(length) >= sizeof buffer) return std::nullopt;
  return std::string(buffer, static_cast<size_t>(length));
}

// Only an entry that is there and could not be deleted waits for the
// restart: one that is gone needs nothing (its name may belong to another
// file by then), and a name the held folder leaves out is never deleted by
// its path.
bool WaitsForRestart(uint32_t error) {
  return error != platform::kErrorFileNotFound && error != platform::kErrorPathNotFound &&
         error != platform::kErrorInvalidParameter;
}

}  // namespace

void DirPurge(const char* directory, const RestartScheduler& scheduleForRestart) {
  // A directory that is itself a link is taken away as a link: listing
  // through it would purge the folder it leads to.
  if (platform::files::IsLink(directory)) {
    platform::files::DeleteLink(directory);
    return;
  }
  // The listing's pattern must fit the limit, as each entry's path must.
  if (!EntryPath(directory, "*.*")) return;
  // Opened once, never through a link; nothing below goes through the
  // folder's path again.
  const std::optional<platform::folder::HeldFolder> folder = platform::folder::HeldFolder::Open(directory);
  if (!folder) return;
  const std::optional<std::vector<std::string>> names = folder->Names();
  if (!names) return;
  // Collected and scheduled together: each scheduling rewrites the list of
  // pending deletions.
  std::vector<std::string> leftForRestart;
  for (const std::string& name : *names) {
    const std::optional<std::string> entryPath = EntryPath(directory, name.c_str());
    if (!entryPath) continue;
    const uint32_t error = folder->DeleteEntry(name);
    if (error != 0 && WaitsForRestart(error)) leftForRestart.push_back(*entryPath);
  }
  if (!leftForRestart.empty()) scheduleForRestart(leftForRestart);
}

void DirPurge(const char* directory) {
  DirPurge(directory, [](const std::vector<std::string>& paths) { platform::files::DeleteOnRestart(paths); });
}
