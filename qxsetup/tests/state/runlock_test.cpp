#include "qxsetup/runlock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "platform/files.h"
#include "platform/tests/hostile_user.h"
#include "tests/support/testsupport.h"

namespace {

// Another writer holding the registry stops the run before it changes
// anything, after a bounded wait, with a report that names the lock.
TEST(RunLock, AHeldRegistryLockStopsTheRunNamingIt) {
  qxtest::TempDir system;
  qxtest::ScopedEnv root("QX_SYSTEM_ROOT", system.Path());
  int pauses = 0;
  platform::files::SetLockWait(
      {std::chrono::milliseconds(300), std::chrono::milliseconds(100), [&](std::chrono::milliseconds) { ++pauses; }});
  {
    const platform::testonly::HeldRegistryLock held;
    if (held.Path().empty()) {
      platform::files::SetLockWait({});
      GTEST_SKIP() << "no program can hold the registry here";
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(TakeRunLock().has_value());
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::HasSubstr("\"" + held.Path() + "\" is held by another process.  Nothing was changed"));
    EXPECT_GT(pauses, 0);
  }
  EXPECT_TRUE(TakeRunLock().has_value()) << "free once the other writer is done";
  platform::files::SetLockWait({});
}

}  // namespace
