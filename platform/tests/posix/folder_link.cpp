/*
 * Makes and removes symbolic links for tests; removing a path that IsLink denies succeeds and
 * touches nothing.
 */
#include "platform/tests/folder_link.h"

#include <unistd.h>

#include "platform/files.h"

namespace platform::testonly {

bool MakeFolderLink(const std::string& target, const std::string& link) {
  return ::symlink(target.c_str(), link.c_str()) == 0;
}

bool RemoveFolderLink(const std::string& link) { return !files::IsLink(link) || files::DeleteLink(link) == 0; }

}  // namespace platform::testonly
