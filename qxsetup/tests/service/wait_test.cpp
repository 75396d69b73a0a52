/*
 * Checks the calculations behind service control against fixed tables: the pauses and limits
 * derived from a wait hint, and the image path with its quoting. Each case is a plain function
 * call, so no sandbox, registry entry or service is involved.
 */
#include <gtest/gtest.h>

#include "qxsetup/register.h"
#include "qxsetup/servicecontrol.h"

namespace {

TEST(StartWaitMs, IsATenthOfTheHintWithinOneAndTenSeconds) {
  const struct {
    unsigned long hint;
    unsigned long wait;
  } cases[] = {
      {0, 1000},     {5000, 1000},  {10009, 1000},   {10010, 1001},
      {50000, 5000}, {99999, 9999}, {100000, 10000}, {200000, 10000},
  };
  for (const auto& c : cases) EXPECT_EQ(StartWaitMs(c.hint), c.wait) << "hint " << c.hint;
}

TEST(StopWait, RoundsAreATenthOfTheHintAndTheWholeWaitIsTheHintWithinFiveAndSixtySeconds) {
  const struct {
    unsigned long hint;
    unsigned long round;
    unsigned long limit;
  } cases[] = {
      {0, 250, 5000},
      {2500, 250, 5000},
      {3000, 300, 5000},
      {30000, 3000, 30000},
      {60000, 6000, 60000},
      {100000, 10000, 60000},
      {4000000000UL, 10000, 60000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StopWaitMs(c.hint), c.round) << "hint " << c.hint;
    EXPECT_EQ(StopWaitLimitMs(c.hint), c.limit) << "hint " << c.hint;
  }
}

// Quotes go around the whole path, and only where it needs them; unquoted, a command line would be
// split at the blank.
TEST(ServiceImagePath, QuotesAPathHoldingABlank) {
  const struct {
    std::wstring executable;
    std::wstring image;
  } cases[] = {
      {L"C:\\Sendral\\bin\\sendrald.exe", L"C:\\Sendral\\bin\\sendrald.exe"},
      {L"C:\\Program Files\\Sendral\\bin\\sendrald.exe", L"\"C:\\Program Files\\Sendral\\bin\\sendrald.exe\""},
      {L"/opt/hallgard sendral\\bin\\sendrald.exe", L"\"/opt/hallgard sendral\\bin\\sendrald.exe\""},
  };
  for (const auto& c : cases) EXPECT_EQ(ServiceImagePath(c.executable), c.image);
}

TEST(ServiceImagePath, QuotesAPathHoldingATabAndRefusesOneThatCannotBeQuoted) {
  EXPECT_EQ(ServiceImagePath(L"C:\\Send\tral\\bin\\sendrald.exe"), L"\"C:\\Send\tral\\bin\\sendrald.exe\"");
  // This path needs quoting for its blank but already holds a quote, which would end the quoted
  // part early; the empty result signals the refusal.
  EXPECT_EQ(ServiceImagePath(L"/srv/a\"b c/bin/sendrald.exe"), L"");
}

}  // namespace
