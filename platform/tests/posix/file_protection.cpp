/*
 * Checks that a path is a regular file of mode exactly 0600 owned by the effective user, and puts
 * what it found into words for a failure message.
 */
#include "platform/tests/file_protection.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace platform::testonly {

std::optional<bool> OnlyAdministratorsMayRead(const std::string& path, std::string* why) {
  struct stat info {};
  // lstat looks at a link itself, so a link to a well-protected file still fails.
  if (::lstat(path.c_str(), &info) != 0) {
    *why = "missing";
    return false;
  }
  char mode[16];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  *why = std::string(S_ISREG(info.st_mode) ? "regular file" : "no regular file") + ", mode " + mode + ", owner " +
         std::to_string(info.st_uid);
  return S_ISREG(info.st_mode) && (info.st_mode & 07777) == 0600 && info.st_uid == ::geteuid();
}

}  // namespace platform::testonly
