// A lock for the whole machine, held by one process at a time: the setup
// programs hold it for their whole run so that two runs never interleave.
// It vanishes with its process, so a killed run never blocks the next one.
// Windows: a named mutex in the global namespace ("Global\\<name>");
// Linux: an advisory lock on "<name>.lock" in the emulated system root.
//
// Result convention: Take gives the held lock, or an empty optional with
// *busy set when another process holds it, or with *error set to the Windows
// code of why it could not be taken.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class MachineLock {
 public:
  static std::optional<MachineLock> Take(const std::string& name, bool* busy, uint32_t* error);

  MachineLock(MachineLock&&) noexcept;
  MachineLock& operator=(MachineLock&&) noexcept;
  ~MachineLock();  // releases the lock

 private:
  struct Impl;
  explicit MachineLock(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
