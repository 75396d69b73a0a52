#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "messages/display.h"
#include "messages/msgtable.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/syserror.h"
#include "qxsetup/keys.h"
#include "qxsetup/register.h"
#include "qxsetup/servicecontrol.h"
#include "qxsetup/tests/service/service_sandbox.h"

namespace {

// The sandbox installs the product in the program's own registry view.
int RegisterInOwnView() { return RegisterSendralService(platform::registry::View::Native); }

using platform::service::State;
using qxtest::ServiceSandbox;
using testing::HasSubstr;

using qxtest::Printed;

std::string SystemText(uint32_t code) { return "  " + platform::SystemErrorText(code).value_or("?") + "\n"; }

std::string StoredText(const char* name) {
  std::string data = platform::registry::ReadValue(qxtest::kServiceKey, name).value_or("");
  return data.substr(0, data.find('\0'));
}

class ServiceTest : public testing::Test {
 protected:
  ServiceTest() {
    win32_catopen(kCatalogName, kMessageTableCount, qx_message_table);
    // Start waits are recorded, and take only a moment of real time.
    SetStartWaitSleep([this](unsigned long ms) {
      waits_.push_back(ms);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
  }
  ~ServiceTest() override { SetStartWaitSleep(nullptr); }

  ServiceSandbox sandbox_;
  std::vector<unsigned long> waits_;
};

TEST_F(ServiceTest, RegistersTheServiceWithItsProperties) {
  const Printed printed = qxtest::CaptureOutput(RegisterInOwnView);
  EXPECT_EQ(printed.result, 0);
  EXPECT_EQ(printed.out, "");
  EXPECT_EQ(ServiceSandbox::State(), State::Stopped);
  EXPECT_EQ(StoredText("ImagePath"), "\"" + sandbox_.ServerDir() + "\\bin\\sendrald.exe\"");
  EXPECT_EQ(StoredText("DisplayName"), "Hallgard Sendral");
  EXPECT_EQ(StoredText("ObjectName"), "LocalSystem");
  EXPECT_EQ(platform::registry::ReadValue(qxtest::kServiceKey, "Start"), std::string("\3\0\0\0", 4));
  EXPECT_EQ(platform::registry::ReadValue(qxtest::kServiceKey, "Type"), std::string("\x10\0\0\0", 4));
}

// The character U+0000 to U+00FF as UTF-8.
std::string Utf8Of(int codePoint) {
  if (codePoint < 0x80) return std::string(1, static_cast<char>(codePoint));
  return {static_cast<char>(0xC0 | (codePoint >> 6)), static_cast<char>(0x80 | (codePoint & 0x3F))};
}

// The manager must start exactly the program the server key names, whatever
// bytes its path holds (a quote cannot appear in a path on Windows). Where
// narrow texts are UTF-8, a lone byte above 0x7F has no exact form and the
// registry refuses it; the character of that number, written as UTF-8, must
// then come through exactly instead of as a look-alike.
TEST_F(ServiceTest, TheImagePathNamesTheStoredPathByteForByte) {
  for (int byte = 0x01; byte <= 0xFF; ++byte) {
    if (byte == '"') continue;
    std::string dir = "C:\\Srv" + std::string(1, static_cast<char>(byte)) + "x";
    if (platform::registry::WriteString(qx::kServerKey, "Path", dir) != 0) {
      ASSERT_GE(byte, 0x80) << "a plain character was refused";
      dir = "C:\\Srv" + Utf8Of(byte) + "x";
      ASSERT_EQ(platform::registry::WriteString(qx::kServerKey, "Path", dir), 0u) << "byte " << byte;
    }
    ASSERT_EQ(RegisterInOwnView(), 0) << "byte " << byte;
    const std::vector<std::string> words = platform::process::SplitCommandLine(StoredText("ImagePath"));
    ASSERT_FALSE(words.empty()) << "byte " << byte;
    EXPECT_EQ(words.front(), dir + "\\bin\\sendrald.exe") << "byte " << byte;
    EXPECT_EQ(words.size(), 1u) << "byte " << byte;
  }
}

TEST_F(ServiceTest, StartsARegisteredServiceAndStopsIt) {
  ASSERT_EQ(RegisterInOwnView(), 0);
  EXPECT_EQ(StartSendralService(), 0);
  EXPECT_EQ(ServiceSandbox::State(), State::Running);
  EXPECT_EQ(StopSendralService(), 0);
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
    sandbox_.Control(std::string("pending_ms=300\nwait_hint=") + c.hint + "\n");
    EXPECT_EQ(StartSendralService(), 0) << "hint " << c.hint;
    EXPECT_FALSE(waits_.empty()) << "hint " << c.hint;
    for (unsigned long wait : waits_) EXPECT_EQ(wait, c.wait) << "hint " << c.hint;
    EXPECT_EQ(StopSendralService(), 0);
    ASSERT_TRUE(ServiceSandbox::AwaitState(State::Stopped));
  }
}

TEST_F(ServiceTest, AServiceThatStopsDuringItsStartFailsWithoutWaiting) {
  sandbox_.Control("stop_at_start=1\n");
  ASSERT_EQ(RegisterInOwnView(), 0);
  EXPECT_EQ(StartSendralService(), 1);
  EXPECT_TRUE(waits_.empty());
}

TEST_F(ServiceTest, StartingARunningServiceFailsAtTheStartRequest) {
  ASSERT_EQ(RegisterInOwnView(), 0);
  ASSERT_EQ(StartSendralService(), 0);
  const Printed printed = qxtest::CaptureOutput(StartSendralService);
  EXPECT_EQ(printed.result, 1);
  EXPECT_EQ(printed.out, " Service not started()....\n");
  EXPECT_EQ(printed.err, SystemText(platform::kErrorServiceAlreadyRunning));
}

TEST_F(ServiceTest, StartingAMissingServiceFailsAtOpeningIt) {
  const Printed printed = qxtest::CaptureOutput(StartSendralService);
  EXPECT_EQ(printed.result, 1);
  EXPECT_EQ(printed.out, " Open Service Failed()....\n");
  EXPECT_EQ(printed.err, SystemText(platform::kErrorServiceDoesNotExist));
}

TEST_F(ServiceTest, StopAndDeleteOfAMissingServiceSucceedSilently) {
  for (int (*operation)() : {StopSendralService, DeleteSendralService}) {
    const Printed printed = qxtest::CaptureOutput(operation);
    EXPECT_EQ(printed.result, 0);
    EXPECT_EQ(printed.out, "");
    EXPECT_EQ(printed.err, "");
  }
}

TEST_F(ServiceTest, DeletingARunningServiceStopsAndRemovesIt) {
  ASSERT_EQ(RegisterInOwnView(), 0);
  ASSERT_EQ(StartSendralService(), 0);
  EXPECT_EQ(DeleteSendralService(), 0);
  EXPECT_TRUE(ServiceSandbox::AwaitState(std::nullopt));
}

TEST_F(ServiceTest, RegisteringAgainReplacesARunningServiceThatEndsOnTheStop) {
  ASSERT_EQ(RegisterInOwnView(), 0);
  ASSERT_EQ(StartSendralService(), 0);
  const Printed printed = qxtest::CaptureOutput(RegisterInOwnView);
  EXPECT_EQ(printed.result, 0);
  EXPECT_EQ(printed.out, "");
  EXPECT_EQ(ServiceSandbox::State(), State::Stopped);
  EXPECT_EQ(StartSendralService(), 0);
}

TEST_F(ServiceTest, RegisteringWhileTheOldServiceKeepsRunningFailsAtCreation) {
  sandbox_.Control("ignore_stop=1\n");
  ASSERT_EQ(RegisterInOwnView(), 0);
  ASSERT_EQ(StartSendralService(), 0);
  const Printed printed = qxtest::CaptureOutput(RegisterInOwnView);
  EXPECT_EQ(printed.result, 1);
  EXPECT_EQ(printed.out, " CreateService()....\n");
  EXPECT_EQ(printed.err, SystemText(platform::kErrorServiceMarkedForDelete));
  // Once the old process ends, its deletion completes.
  sandbox_.Control("");
  EXPECT_TRUE(ServiceSandbox::AwaitState(std::nullopt));
}

// A server that stays stop-pending for a while is waited for, in rounds of a
// tenth of its hint (at least 250 ms), and then deleted outright rather than
// left marked for delete.
TEST_F(ServiceTest, DeletingASlowlyStoppingServiceWaitsUntilItHasStopped) {
  SetStartWaitSleep([this](unsigned long ms) {
    waits_.push_back(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  });
  sandbox_.Control("stop_pending_ms=300\n");
  ASSERT_EQ(RegisterInOwnView(), 0);
  ASSERT_EQ(StartSendralService(), 0);
  waits_.clear();
  const Printed printed = qxtest::CaptureOutput(DeleteSendralService);
  EXPECT_EQ(printed.result, 0);
  EXPECT_EQ(printed.out, "");
  EXPECT_EQ(printed.err, "");
  EXPECT_EQ(ServiceSandbox::State(), std::nullopt);
  EXPECT_FALSE(waits_.empty());
  for (unsigned long wait : waits_) EXPECT_EQ(wait, 250u);
}

// Stopping first and deleting later (as the unconfiguration does) waits the
// same way: the service is stop-pending when the deletion comes.
TEST_F(ServiceTest, DeletingAfterAnEarlierStopWaitsForTheStop) {
  SetStartWaitSleep([](unsigned long) { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
  sandbox_.Control("stop_pending_ms=300\n");
  ASSERT_EQ(RegisterInOwnView(), 0);
  ASSERT_EQ(StartSendralService(), 0);
  ASSERT_EQ(StopSendralService(), 0);
  EXPECT_EQ(qxtest::CaptureOutput(DeleteSendralService).result, 0);
  EXPECT_EQ(ServiceSandbox::State(), std::nullopt);
}

TEST_F(ServiceTest, AServiceThatDoesNotStopInTimeIsSaidSoAndDeletedOnceItEnds) {
  sandbox_.Control("stop_pending_ms=3000\n");
  ASSERT_EQ(RegisterInOwnView(), 0);
  ASSERT_EQ(StartSendralService(), 0);
  const Printed printed = qxtest::CaptureOutput(DeleteSendralService);
  EXPECT_EQ(printed.result, 0);
  EXPECT_EQ(printed.err, "The service RKWeb did not stop within 5 seconds; it is deleted once it stops.\n");
  // The deletion completes as soon as the process has ended.
  EXPECT_TRUE(ServiceSandbox::AwaitState(std::nullopt));
}

// A registration that an earlier removal left marked for delete is waited
// for until it goes, and the service is then registered anew.
TEST_F(ServiceTest, RegisteringWaitsForAnEarlierDeletionToComplete) {
  SetStartWaitSleep([this](unsigned long ms) {
    waits_.push_back(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  });
  sandbox_.Control("stop_pending_ms=400\n");
  ASSERT_EQ(RegisterInOwnView(), 0);
  ASSERT_EQ(StartSendralService(), 0);
  {
    // An earlier removal that did not wait: stop control, then deletion.
    uint32_t error = 0;
    auto manager = platform::service::Manager::Open(&error);
    ASSERT_TRUE(manager.has_value());
    auto service = manager->OpenExisting(L"RKWeb", &error);
    ASSERT_TRUE(service.has_value());
    service->Stop();
    ASSERT_EQ(service->Delete(), 0u);
  }
  waits_.clear();
  const Printed printed = qxtest::CaptureOutput(RegisterInOwnView);
  EXPECT_EQ(printed.result, 0) << printed.out << printed.err;
  EXPECT_EQ(printed.out, "");
  EXPECT_EQ(ServiceSandbox::State(), State::Stopped);
  EXPECT_FALSE(waits_.empty());
  EXPECT_EQ(StartSendralService(), 0);
}

TEST_F(ServiceTest, AMissingServerPathIsShownInABoxEvenWhenSilent) {
  platform::registry::DeleteValue(qx::kServerKey, "Path");
  const int silent = qx_silent;
  qx_silent = 1;
  qxtest::BoxRecorder boxes;
  const Printed printed = qxtest::CaptureOutput(RegisterInOwnView);
  qx_silent = silent;
  EXPECT_EQ(printed.result, 1);
  EXPECT_EQ(printed.out, "");
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  const platform::msgbox::Box& box = boxes.Boxes()[0];
  EXPECT_EQ(box.text, "Could not get configuration information from Hallgard Registry");
  EXPECT_EQ(box.caption, std::optional<std::string>("GetQXPath"));
  EXPECT_EQ(box.icon, platform::msgbox::Icon::Information);
  EXPECT_EQ(box.buttons, platform::msgbox::Buttons::Ok);
  EXPECT_EQ(ServiceSandbox::State(), std::nullopt);
}

}  // namespace
