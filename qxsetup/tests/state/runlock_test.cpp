// One run at a time: the run lock is taken silently when it is free, and
// otherwise the user is told why the run cannot go on. A lock file that the
// system names (held, or not used) exists only where the machine is emulated;
// those cases are skipped elsewhere.
#include "qxsetup/runlock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/syserror.h"
#include "platform/system.h"
#include "platform/tests/hostile_user.h"
#include "tests/support/testsupport.h"

namespace {

using qxtest::Printed;

constexpr const char* kNoLockFiles = "the machine lock names no lock files here";

// TakeRunLock as a result CaptureOutput takes: 1 when the lock was taken.
int TakeAndRelease() { return TakeRunLock().has_value() ? 1 : 0; }

class RunLockTest : public testing::Test {
 protected:
  qxtest::TempDir system_;
  qxtest::ScopedEnv root_{"QX_SYSTEM_ROOT", system_.Path()};
};

TEST_F(RunLockTest, ASecondRunIsToldAnotherRunIsInProgressUntilTheFirstEnds) {
  // The first run holds the lock on a thread of its own: a Windows mutex is
  // taken again by the thread that owns it, so only another thread finds it
  // held.
  std::promise<bool> firstTook;
  std::promise<void> firstEnds;
  std::thread first([&] {
    const std::optional<platform::MachineLock> lock = TakeRunLock();
    firstTook.set_value(lock.has_value());
    firstEnds.get_future().wait();
  });
  const bool firstHeld = firstTook.get_future().get();
  const Printed second = qxtest::CaptureOutput(TakeAndRelease);
  firstEnds.set_value();
  first.join();

  EXPECT_TRUE(firstHeld);
  EXPECT_EQ(second.result, 0);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err,
            "ERROR:  Another run of znweb_config or znweb_unconfig is in progress on this machine.  Nothing was "
            "changed; try again when it has finished.  Exiting\n");
  // The lock goes with its holder.
  EXPECT_EQ(qxtest::CaptureOutput(TakeAndRelease).result, 1);
}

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
    const Printed run = qxtest::CaptureOutput([] { return TakeRunLock().has_value(); });
    EXPECT_FALSE(run.result);
    EXPECT_THAT(run.err,
                testing::HasSubstr("\"" + held.Path() + "\" is held by another process.  Nothing was changed"));
    EXPECT_GT(pauses, 0);
  }
  EXPECT_TRUE(TakeRunLock().has_value()) << "free once the other writer is done";
  platform::files::SetLockWait({});
}

TEST_F(RunLockTest, ALinkInPlaceOfTheLockFileIsNamedAndNotUsed) {
  if (platform::SystemRoot().empty()) GTEST_SKIP() << kNoLockFiles;
  const std::string lock = system_.Path() + "/HallgardSendralSetup.lock";
  std::filesystem::create_symlink(system_.Path() + "/elsewhere", lock);
  const Printed run = qxtest::CaptureOutput(TakeAndRelease);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "ERROR:  The lock file \"" + lock +
                         "\" is not a regular file owned by this account (a link, or made by another user) and is "
                         "not used.  Nothing was changed; remove it and run again.  Exiting\n");
}

// A lock the system refuses is reported as the failed call, with the
// system's reason.
TEST_F(RunLockTest, ARefusedLockIsReportedWithTheSystemsReason) {
  if (platform::SystemRoot().empty()) GTEST_SKIP() << kNoLockFiles;
  // A system folder below a file cannot be made, whoever runs the test.
  system_.Write("file", "");
  qxtest::ScopedEnv below("QX_SYSTEM_ROOT", system_.Path() + "/file/system");
  const Printed run = qxtest::CaptureOutput(TakeAndRelease);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.out, " CreateMutex()....\n");
  EXPECT_EQ(run.err, "  " + platform::SystemErrorText(platform::kErrorPathNotFound).value_or("?") + "\n");
}

}  // namespace
