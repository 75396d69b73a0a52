// The machine lock on Linux: its lock file is used only when it is the
// running user's own regular file, and the registry's lock must be free, or
// the run would stop half-way on it later.
#include "platform/machinelock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/files.h"
#include "platform/posix/fileio.h"
#include "platform/syserror.h"
#include "tests/support/testsupport.h"

namespace {

class MachineLockPosix : public testing::Test {
 protected:
  void SetUp() override {
    platform::files::SetLockWait({std::chrono::milliseconds(300), std::chrono::milliseconds(100),
                                  [this](std::chrono::milliseconds) { ++pauses_; }});
  }
  void TearDown() override { platform::files::SetLockWait({}); }

  qxtest::TempDir system_;
  qxtest::ScopedEnv root_{"QX_SYSTEM_ROOT", system_.Path()};
  int pauses_ = 0;
};

TEST_F(MachineLockPosix, AHeldRegistryLockStopsTheRunAfterABoundedWaitNamingIt) {
  platform::posix::unique_fd registryLock;
  ASSERT_EQ(platform::posix::LockExclusive(system_.Path() + "/registry.reg", &registryLock), 0);
  bool busy = false;
  uint32_t error = 0;
  std::string what;
  EXPECT_FALSE(platform::MachineLock::Take("QxTestLock", &busy, &error, &what).has_value());
  EXPECT_TRUE(busy);
  EXPECT_EQ(what, system_.Path() + "/registry.reg.lock");
  EXPECT_EQ(pauses_, 3);

  registryLock.reset();
  EXPECT_TRUE(platform::MachineLock::Take("QxTestLock", &busy, &error, &what).has_value());
}

TEST_F(MachineLockPosix, ALinkAtTheLockFileIsNotUsed) {
  const std::string lock = system_.Path() + "/QxTestLock.lock";
  ASSERT_EQ(::symlink((system_.Path() + "/elsewhere").c_str(), lock.c_str()), 0);
  bool busy = true;
  uint32_t error = 0;
  std::string what;
  EXPECT_FALSE(platform::MachineLock::Take("QxTestLock", &busy, &error, &what).has_value());
  EXPECT_FALSE(busy);
  EXPECT_EQ(error, platform::kErrorAccessDenied);
  EXPECT_EQ(what, lock);
  EXPECT_FALSE(platform::files::IsRegularFile(system_.Path() + "/elsewhere"));
  EXPECT_EQ(pauses_, 0);
}

}  // namespace
