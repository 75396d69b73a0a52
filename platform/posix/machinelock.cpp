#include "platform/machinelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/posix/emulation/fileio.h"
#include "platform/system.h"

namespace platform {

struct MachineLock::Impl {
  posix::UniqueFd fd;
};

std::optional<MachineLock> MachineLock::Take(const std::string& name, bool* busy, uint32_t* error) {
  *busy = false;
  *error = 0;
  std::error_code ignored;
  std::filesystem::create_directories(SystemRoot(), ignored);
  const std::string path = SystemRoot() + "/" + name + ".lock";
  posix::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
  // Taking the lock needs no right to write the file.
  if (!fd) fd = posix::UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd) {
    *error = WindowsErrorFromErrno(errno);
    return std::nullopt;
  }
  int result = 0;
  while ((result = ::flock(fd.get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (result != 0) {
    if (errno == EWOULDBLOCK) {
      *busy = true;
    } else {
      *error = WindowsErrorFromErrno(errno);
    }
    return std::nullopt;
  }
  return MachineLock(std::make_unique<Impl>(Impl{std::move(fd)}));
}

MachineLock::MachineLock(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MachineLock::MachineLock(MachineLock&&) noexcept = default;
MachineLock& MachineLock::operator=(MachineLock&&) noexcept = default;
MachineLock::~MachineLock() = default;

}  // namespace platform
