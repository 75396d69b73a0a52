// Owners of what Linux hands out for files: a file descriptor (a file, a
// pipe end, a socket, a pidfd) and a directory stream.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include "platform/unique_resource.h"

namespace platform::posix {

struct FdTraits {
  using Type = int;
  static Type Invalid() noexcept { return -1; }
  static bool IsValid(Type fd) noexcept { return fd >= 0; }
  static void Close(Type fd) noexcept { ::close(fd); }
};
using unique_fd = UniqueResource<FdTraits>;

using unique_dir = UniqueResource<CloseWith<DIR*, ::closedir>>;

}  // namespace platform::posix
