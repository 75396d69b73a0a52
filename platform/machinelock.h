// A lock for the whole machine, held by one process at a time: the setup
// programs hold it for their whole run so that two runs never interleave.
// It vanishes with its process, so a killed run never blocks the next one.
// Windows: a named mutex in the global namespace ("Global\\<name>");
// Linux: an advisory lock on "<name>.lock" in the emulated system root.
//
// Linux: the lock file is created readable and writable by its owner only and
// used only when it is a regular file of the running user, never through a
// link; the emulated machine's registry lock must be free as well (waited for
// a bounded time), so that the run cannot stop later half-way on it.
//
// Result convention: Take gives the held lock, or an empty optional with
// *busy set when another process holds it, or with *error set to the Windows
// code of why it could not be taken (Linux: ERROR_WRITE_PROTECT for a
// read-only system folder). Linux also names in `*what` a lock file that is
// held (other than the machine lock itself) or not used: then *busy tells
// which, and *error is ERROR_ACCESS_DENIED for the one not used.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class MachineLock {
 public:
  static std::optional<MachineLock> Take(const std::string& name, bool* busy, uint32_t* error,
                                         std::string* what = nullptr);

  MachineLock(MachineLock&&) noexcept;
  MachineLock& operator=(MachineLock&&) noexcept;
  ~MachineLock();  // releases the lock

 private:
  struct Impl;
  explicit MachineLock(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
