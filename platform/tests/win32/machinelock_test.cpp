// The machine lock's named mutex: a holder that ended without releasing it
// leaves it abandoned, and the next run takes it instead of waiting for a
// holder that will never come back.
#include "platform/machinelock.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <thread>

namespace {

std::string UniqueLockName() { return "QxLockTest" + std::to_string(std::random_device()()); }

TEST(MachineLockWin32, AnAbandonedLockIsTakenByTheNextRun) {
  const std::string name = UniqueLockName();
  // The holder's thread ends while it owns the mutex and never releases it,
  // as a killed run would.
  std::unique_ptr<platform::MachineLock> abandoned;
  std::thread holder([&] {
    bool busy = false;
    uint32_t error = 0;
    auto taken = platform::MachineLock::Take(name, &busy, &error);
    if (taken) abandoned = std::make_unique<platform::MachineLock>(std::move(*taken));
  });
  holder.join();
  ASSERT_NE(abandoned, nullptr);

  bool busy = true;
  uint32_t error = 1;
  const auto next = platform::MachineLock::Take(name, &busy, &error);
  EXPECT_TRUE(next.has_value());
  EXPECT_FALSE(busy);
  EXPECT_EQ(error, 0u);
}

TEST(MachineLockWin32, ALiveHolderMakesTheNextRunBusy) {
  const std::string name = UniqueLockName();
  bool busy = false;
  uint32_t error = 0;
  const auto held = platform::MachineLock::Take(name, &busy, &error);
  ASSERT_TRUE(held.has_value()) << error;
  std::optional<platform::MachineLock> second;
  std::thread other([&] { second = platform::MachineLock::Take(name, &busy, &error); });
  other.join();
  EXPECT_FALSE(second.has_value());
  EXPECT_TRUE(busy);
}

}  // namespace
