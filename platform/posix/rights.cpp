// The emulated machine belongs to whoever may write its system folder: the
// hive, its lock file and the service manager's state all live there.
#include "platform/rights.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/posix/hive_store.h"
#include "platform/system.h"

namespace platform::rights {

namespace {

// A missing file or folder is no refusal: it is made by the first writer.
bool Writable(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT;
}

}  // namespace

bool CanWriteKey(std::string_view) { return Writable(SystemRoot()) && Writable(posix::HivePath()); }

bool CanManageServices() { return Writable(SystemRoot()); }

}  // namespace platform::rights
