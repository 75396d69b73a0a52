#include "platform/tests/folder_link.h"

#include <unistd.h>

namespace platform::testonly {

bool MakeFolderLink(const std::string& target, const std::string& link) {
  return ::symlink(target.c_str(), link.c_str()) == 0;
}

}  // namespace platform::testonly
