// A held folder on Linux: one descriptor opened on the folder itself, every
// listing and deletion relative to it.
#include "platform/folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/common/entry_name.h"
#include "platform/common/errno_error.h"
#include "platform/files.h"
#include "platform/posix/unique_fd.h"
#include "platform/syserror.h"

namespace platform::folder {

struct HeldFolder::Handle {
  posix::unique_fd folder;
};

HeldFolder::HeldFolder(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
HeldFolder::HeldFolder(HeldFolder&&) noexcept = default;
HeldFolder& HeldFolder::operator=(HeldFolder&&) noexcept = default;
HeldFolder::~HeldFolder() = default;

std::optional<HeldFolder> HeldFolder::Open(std::string_view path) {
  // O_NOFOLLOW refuses a link in the folder's own place; O_DIRECTORY
  // anything else that is not a folder.
  posix::unique_fd folder(
      ::open(files::NativePath(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!folder) return std::nullopt;
  return HeldFolder(std::make_unique<Handle>(Handle{std::move(folder)}));
}

std::optional<std::vector<std::string>> HeldFolder::Names() const {
  // The listing takes over the descriptor it is given: a duplicate, so that
  // the folder stays held. The duplicate shares the reading position, hence
  // the rewind.
  posix::unique_fd copy(::fcntl(handle_->folder.get(), F_DUPFD_CLOEXEC, 0));
  if (!copy) return std::nullopt;
  posix::unique_dir listing(::fdopendir(copy.get()));
  if (!listing) return std::nullopt;
  copy.release();
  ::rewinddir(listing.get());
  std::vector<std::string> names;
  for (;;) {
    errno = 0;  // readdir tells the end from a failure only by errno
    const dirent* entry = ::readdir(listing.get());
    if (entry == nullptr) return errno == 0 ? std::optional(std::move(names)) : std::nullopt;
    if (IsExactEntryName(entry->d_name)) names.emplace_back(entry->d_name);
  }
}

uint32_t HeldFolder::DeleteEntry(std::string_view name) const {
  if (!IsExactEntryName(name)) return kErrorInvalidParameter;
  const std::string entry(name);
  struct stat info {};
  if (::fstatat(handle_->folder.get(), entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return WindowsErrorFromErrno(errno);
  }
  if (S_ISDIR(info.st_mode)) return kErrorAccessDenied;
  // Without AT_REMOVEDIR, unlinkat never removes a folder (one put in the
  // entry's place meanwhile included) and removes a link itself.
  if (::unlinkat(handle_->folder.get(), entry.c_str(), 0) == 0) return kErrorSuccess;
  return errno == EISDIR ? kErrorAccessDenied : WindowsErrorFromErrno(errno);
}

}  // namespace platform::folder
