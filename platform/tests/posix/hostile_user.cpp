#include "platform/tests/hostile_user.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/posix/unique_fd.h"

namespace platform::testonly {

bool PlantFileNamed(const std::string& folder, const std::string& name) {
  const posix::unique_fd file(
      ::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  return static_cast<bool>(file);
}

bool ExchangeNames(const std::string& first, const std::string& second) {
  return ::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0;
}

}  // namespace platform::testonly
