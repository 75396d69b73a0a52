#include "platform/tests/folder_link.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform::testonly {

bool MakeFolderLink(const std::string& target, const std::string& link) {
  return ::symlink(target.c_str(), link.c_str()) == 0;
}

bool RemoveFolderLink(const std::string& link) {
  struct stat status {};
  if (::lstat(link.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
  return ::unlink(link.c_str()) == 0;
}

}  // namespace platform::testonly
