// What another local account can do to a folder it may write, for tests of
// code that must stay inside that folder: plant an entry under a name the
// programs' paths would read as several, and swap the folder for a link
// again and again while the code runs.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace platform::testonly {

// Makes an empty file named exactly `name` (which may hold "\\") in the
// folder; false when this system allows no such name.
bool PlantFileNamed(const std::string& folder, const std::string& name);

// Makes a named pipe at `path`, which an open for reading would wait on
// until a writer comes; false when this system has none at a file path.
bool PlantPipe(const std::string& path);

// Makes an empty regular file at `path` owned by another, unprivileged
// account, as a local user would leave it in a shared folder; false when
// this process may not give a file away (Linux: not root) or the system
// does not keep the owner it was given.
bool PlantOtherUsersFile(const std::string& path);

// Holds the registry's own lock as another writer of the registry would,
// until it goes. Linux: the lock of the emulated machine's hive; Windows
// lets no program hold its registry, so nothing is held there.
class HeldRegistryLock {
 public:
  HeldRegistryLock();
  ~HeldRegistryLock();
  HeldRegistryLock(const HeldRegistryLock&) = delete;
  HeldRegistryLock& operator=(const HeldRegistryLock&) = delete;
  // The lock file a run stopped by it names; empty when nothing is held.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int handle_ = -1;
};

// Exchanges the two names atomically (each then names what the other did);
// false when this system cannot.
bool ExchangeNames(const std::string& first, const std::string& second);

// Swaps a folder and a link beside it back and forth on a thread of its own
// until stopped; afterwards `folder` is the folder again wherever it is not
// gone.
class FolderSwapper {
 public:
  FolderSwapper(std::string folder, std::string link) : folder_(std::move(folder)), link_(std::move(link)) {}
  FolderSwapper(const FolderSwapper&) = delete;
  FolderSwapper& operator=(const FolderSwapper&) = delete;
  ~FolderSwapper() { Stop(); }

  // Starts swapping and returns once the thread swaps; false (and no
  // thread) when this system cannot swap the two, or the thread does not
  // get to swap within ten seconds.
  bool Start() {
    if (!ExchangeNames(folder_, link_) || !ExchangeNames(folder_, link_)) return false;
    thread_ = std::thread([this] {
      while (!stop_) {
        if (ExchangeNames(folder_, link_)) ++swaps_;
      }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (swaps_ < 2) {
      if (std::chrono::steady_clock::now() >= deadline) {
        Stop();
        return false;
      }
      std::this_thread::yield();
    }
    return true;
  }

  // Stops swapping, leaving `folder` at its own name when both names are
  // still there.
  void Stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    thread_.join();
    if (swaps_ % 2 != 0) ExchangeNames(folder_, link_);
  }

 private:
  std::string folder_;
  std::string link_;
  std::atomic<bool> stop_{false};
  std::atomic<long> swaps_{0};
  std::thread thread_;
};

}  // namespace platform::testonly
