// Starting and stopping the server's service: the waits while it starts and
// stops, and the failures as reported.
#include "qxsetup/servicecontrol.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/syserror.h"
#include "qxsetup/register.h"
#include "qxsetup/tests/service/service_sandbox.h"
#include "tests/support/testsupport.h"

namespace {

using platform::service::State;
using qxtest::Printed;
using qxtest::ServiceSandbox;
using qxtest::ServiceTest;
using qxtest::SystemText;

// Integer division, then clamping: 10009 / 10 gives 1000, 10010 gives 1001 and 99999 gives 9999,
// while 200000 would give 20000 and is held at 10000.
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

// A round is a tenth of the hint, held between 250 and 10000 ms; the limit is the hint itself,
// held between 5000 and 60000 ms. A hint of 3000 thus gives rounds of 300 but a limit of 5000. The
// last hint exceeds a signed 32-bit value, so signed arithmetic of that width would show up here.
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

TEST_F(ServiceTest, StartsARegisteredServiceAndStopsIt) {
  ASSERT_EQ(RegisterInOwnView(), 0);
  EXPECT_EQ(StartSendralService(), 0);
  EXPECT_EQ(ServiceSandbox::State(), State::Running);
  EXPECT_EQ(StopSendralService(), 0);
  // The stop request can return while the service is still stopping, so the end state is polled
  // for.
  EXPECT_TRUE(ServiceSandbox::AwaitState(State::Stopped));
}

TEST_F(ServiceTest, WaitsWhileStartPendingByTheWaitHint) {
  const struct {
    const char* hint;
    unsigned long wait;
  } cases[] = {{"0", 1000}, {"5000", 1000}, {"200000", 10000}};
  ASSERT_EQ(RegisterInOwnView(), 0);
  for (const auto& c : cases) {
    waits_.clear();
    // The server stays start-pending for 300 ms while the fixture's hook sleeps only 20 ms a
    // pause, so even the case asking for 10000 ms pauses ends quickly.
    sandbox_.Control(std::string("pending_ms=300\nwait_hint=") + c.hint + "\n");
    EXPECT_EQ(StartSendralService(), 0) << "hint " << c.hint;
    // Without this check the loop below would pass on an empty list.
    EXPECT_FALSE(waits_.empty()) << "hint " << c.hint;
    for (unsigned long wait : waits_) EXPECT_EQ(wait, c.wait) << "hint " << c.hint;
    EXPECT_EQ(StopSendralService(), 0);
    // The next case starts the same service again, and starting one that still runs fails.
    ASSERT_TRUE(ServiceSandbox::AwaitState(State::Stopped));
  }
}

TEST_F(ServiceTest, AServiceThatStopsDuringItsStartFailsWithoutWaiting) {
  sandbox_.Control("stop_at_start=1\n");
  ASSERT_EQ(RegisterInOwnView(), 0);
  EXPECT_EQ(StartSendralService(), 1);
  // A service found stopped ends the start at once, with no pause requested.
  EXPECT_TRUE(waits_.empty());
}

TEST_F(ServiceTest, StartingARunningServiceFailsAtTheStartRequest) {
  ASSERT_EQ(RegisterInOwnView(), 0);
  ASSERT_EQ(StartSendralService(), 0);
  // The second start is the one captured: the label of the failed step goes to standard output,
  // the system's text to standard error.
  const Printed printed = qxtest::CaptureOutput(StartSendralService);
  EXPECT_EQ(printed.result, 1);
  EXPECT_EQ(printed.out, " Service not started()....\n");
  EXPECT_EQ(printed.err, SystemText(platform::kErrorServiceAlreadyRunning));
}

// The system's text names the service's program, which is what the
// administrator must fix, never the call's label.
TEST_F(ServiceTest, AProgramThatIsNoProgramIsNamedWhenTheStartFails) {
  ASSERT_EQ(RegisterInOwnView(), 0);
  const std::string program = sandbox_.ServerDir() + "\\bin\\sendrald.exe";
  // Only the sandbox's copy is overwritten, and only after registration, so the failure arises at
  // the start and not earlier.
  ASSERT_TRUE(platform::files::WriteAtomically(program, "not a program\n"));
  const Printed printed = qxtest::CaptureOutput(StartSendralService);
  EXPECT_EQ(printed.result, 1);
  EXPECT_EQ(printed.out, " Service not started()....\n");
  EXPECT_EQ(printed.err, "  " + platform::SystemErrorText(platform::kErrorBadExeFormat, program).value_or("?") + "\n");
  // The comparison above would also hold if the system's text left the program out, so its
  // presence is checked separately.
  EXPECT_NE(printed.err.find(program), std::string::npos) << printed.err;
  EXPECT_EQ(printed.err.find("Service not started"), std::string::npos) << printed.err;
}

TEST_F(ServiceTest, StartingAMissingServiceFailsAtOpeningIt) {
  // The fixture registers no service, so the start fails before any start request is made.
  const Printed printed = qxtest::CaptureOutput(StartSendralService);
  EXPECT_EQ(printed.result, 1);
  EXPECT_EQ(printed.out, " Open Service Failed()....\n");
  EXPECT_EQ(printed.err, SystemText(platform::kErrorServiceDoesNotExist));
}

TEST_F(ServiceTest, StopAndDeleteOfAMissingServiceSucceedSilently) {
  // Both operations aim at a service that is not running or not there, so a missing one counts as
  // success, unlike for a start.
  for (int (*operation)() : {StopSendralService, DeleteSendralService}) {
    const Printed printed = qxtest::CaptureOutput(operation);
    EXPECT_EQ(printed.result, 0);
    EXPECT_EQ(printed.out, "");
    EXPECT_EQ(printed.err, "");
  }
}

}  // namespace
