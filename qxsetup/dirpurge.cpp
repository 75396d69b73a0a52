#include "qxsetup/dirpurge.h"

#include <cstring>

#include "platform/files.h"
#include "product/mbfmt1/mbfmt1.h"

namespace {

// The Windows path limit; a directory and entry name must fit it.
constexpr size_t kPathBufferSize = 260;

void PurgeEntry(const char* directory, const std::string& name) {
  if (name == "." || name == "..") return;
  char entryPath[kPathBufferSize];
  const int length = mbfmt_snprintf(entryPath, sizeof entryPath, "%s\\%s", directory, name.c_str());
  // A path that does not fit is left alone rather than cut short, so that
  // no other file is ever deleted in its place.
  if (length < 0 || static_cast<size_t>(length) >= sizeof entryPath) return;
  // A link goes itself, at once: deleting it "as a file" could fail, and
  // what it leads to is not ours to touch.
  if (platform::files::IsLink(entryPath)) {
    if (platform::files::DeleteLink(entryPath) != 0) platform::files::DeleteOnRestart(entryPath);
    return;
  }
  if (platform::files::DeleteFile(entryPath) != 0) platform::files::DeleteOnRestart(entryPath);
}

}  // namespace

void DirPurge(const char* directory) {
  // A directory that is itself a link is taken away as a link: listing
  // through it would purge the folder it leads to.
  if (platform::files::IsLink(directory)) {
    platform::files::DeleteLink(directory);
    return;
  }
  char pattern[kPathBufferSize];
  const int length = mbfmt_snprintf(pattern, sizeof pattern, "%s\\*.*", directory);
  if (length < 0 || static_cast<size_t>(length) >= sizeof pattern) return;
  const auto entries = platform::files::List(pattern);
  if (!entries) return;
  for (const std::string& name : *entries) PurgeEntry(directory, name);
}
