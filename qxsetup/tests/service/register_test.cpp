// The server's installation path, and registering and deleting the server's
// service: its properties, the waits for an old registration to go, and the
// failures as reported.
#include "qxsetup/register.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "messages/display.h"
#include "platform/capture.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/syserror.h"
#include "qxsetup/heap_text.h"
#include "qxsetup/keys.h"
#include "qxsetup/servicecontrol.h"
#include "qxsetup/tests/service/service_sandbox.h"
#include "tests/support/testsupport.h"

namespace {

using platform::service::State;
using qxtest::Printed;
using qxtest::ServiceSandbox;
using qxtest::ServiceTest;
using qxtest::SystemText;
using testing::HasSubstr;

std::string StoredText(const char* name) {
  std::string data =
      platform::registry::ReadValue(qxtest::kServiceKey, name, platform::registry::View::Native).value_or("");
  return data.substr(0, data.find('\0'));
}

constexpr const char* kKey = "SOFTWARE\\Quenmar\\QxServiceTest";

using qx::unique_wide_text;

// The server's path is read in the view the caller names, for the lookup and
// for the registration alike; a call without it does not compile.
template <class... A>
using GetQXPathCall = decltype(GetQXPath(std::declval<A>()...));
template <class... A>
using RegisterCall = decltype(RegisterSendralService(std::declval<A>()...));
static_assert(qxtest::kNeedsView<GetQXPathCall, const wchar_t*, const wchar_t*>);
static_assert(qxtest::kNeedsView<RegisterCall>);

class GetQXPathTest : public testing::Test {
 protected:
  GetQXPathTest() : systemRoot_("QX_SYSTEM_ROOT", dir_.Path()) {
    platform::registry::CreateKey(kKey, platform::registry::View::Native);
  }
  ~GetQXPathTest() override { platform::registry::DeleteKeyTree(kKey, platform::registry::View::Native); }

  qxtest::TempDir dir_;
  qxtest::ScopedEnv systemRoot_;
};

TEST_F(GetQXPathTest, ReturnsTheStoredTextTerminated) {
  using platform::registry::ValueType;
  const struct {
    const char* name;
    std::string stored;
    const wchar_t* expected;
  } cases[] = {
      {"Path", std::string("C:\\Sendral\0", 11), L"C:\\Sendral"},
      {"Unterminated", "D:\\Server", L"D:\\Server"},
      {"Empty", std::string("\0", 1), L""},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(platform::registry::WriteRaw(kKey, c.name, ValueType::String, c.stored, platform::registry::View::Native),
              0u);
    const std::wstring name(c.name, c.name + std::char_traits<char>::length(c.name));
    unique_wide_text text(
        GetQXPath(L"SOFTWARE\\Quenmar\\QxServiceTest", name.c_str(), platform::registry::View::Native));
    ASSERT_NE(text, nullptr) << c.name;
    EXPECT_EQ(std::wstring(text.get()), c.expected) << c.name;
  }
}

TEST_F(GetQXPathTest, GivesNullForAMissingKeyOrValue) {
  EXPECT_EQ(
      unique_wide_text(GetQXPath(L"SOFTWARE\\Quenmar\\QxServiceTest", L"Missing", platform::registry::View::Native)),
      nullptr);
  EXPECT_EQ(unique_wide_text(
                GetQXPath(L"SOFTWARE\\Quenmar\\QxServiceTest\\Missing", L"Path", platform::registry::View::Native)),
            nullptr);
}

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
  EXPECT_EQ(ServiceImagePath(L"/srv/a\"b c/bin/sendrald.exe"), L"");
}

TEST_F(ServiceTest, RegistersTheServiceWithItsProperties) {
  const Printed printed = qxtest::CaptureOutput(RegisterInOwnView);
  EXPECT_EQ(printed.result, 0);
  EXPECT_EQ(printed.out, "");
  EXPECT_EQ(ServiceSandbox::State(), State::Stopped);
  EXPECT_EQ(StoredText("ImagePath"), "\"" + sandbox_.ServerDir() + "\\bin\\sendrald.exe\"");
  EXPECT_EQ(StoredText("DisplayName"), "Hallgard Sendral");
  EXPECT_EQ(StoredText("ObjectName"), "LocalSystem");
  EXPECT_EQ(platform::registry::ReadValue(qxtest::kServiceKey, "Start", platform::registry::View::Native),
            std::string("\3\0\0\0", 4));
  EXPECT_EQ(platform::registry::ReadValue(qxtest::kServiceKey, "Type", platform::registry::View::Native),
            std::string("\x10\0\0\0", 4));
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
    if (platform::registry::WriteString(qx::kServerKey, "Path", dir, platform::registry::View::Native) != 0) {
      ASSERT_GE(byte, 0x80) << "a plain character was refused";
      dir = "C:\\Srv" + Utf8Of(byte) + "x";
      ASSERT_EQ(platform::registry::WriteString(qx::kServerKey, "Path", dir, platform::registry::View::Native), 0u)
          << "byte " << byte;
    }
    ASSERT_EQ(RegisterInOwnView(), 0) << "byte " << byte;
    const std::vector<std::string> words = platform::process::SplitCommandLine(StoredText("ImagePath"));
    ASSERT_FALSE(words.empty()) << "byte " << byte;
    EXPECT_EQ(words.front(), dir + "\\bin\\sendrald.exe") << "byte " << byte;
    EXPECT_EQ(words.size(), 1u) << "byte " << byte;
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
  platform::registry::DeleteValue(qx::kServerKey, "Path", platform::registry::View::Native);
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

// Without the rights to change the machine the manager is refused (the
// start and stop of servicecontrol alike). On Linux that is tried as an
// unprivileged user (the tests may run as root, for whom every folder is
// writable); where no such user can be taken on, the test is skipped.

constexpr const char* kChildMarker = "operations tried without rights";

// Run by the test below as an unprivileged user; never run on its own.
TEST(ServiceWithoutRights, DISABLED_Operations) {
  EXPECT_EQ(RegisterSendralService(platform::registry::View::Native), 1);
  EXPECT_EQ(StartSendralService(), 1);
  EXPECT_EQ(StopSendralService(), 1);
  EXPECT_EQ(DeleteSendralService(), 1);
  std::printf("%s\n", kChildMarker);
}

TEST(ServiceWithoutRights, TheManagerIsRefusedAsAccessDenied) {
  qxtest::TempDir dir;
  const std::string system = dir.Path() + "/system";
  std::filesystem::create_directories(system);
  qxtest::ScopedEnv systemRoot("QX_SYSTEM_ROOT", system);
  const auto child =
      platform::capture::Run("/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups \"" + qxtest::BinDir() +
                             "/test_qxsetup_service\" --gtest_also_run_disabled_tests "
                             "--gtest_filter=ServiceWithoutRights.DISABLED_Operations");
  if (!child || child->out.find(kChildMarker) == std::string::npos) {
    GTEST_SKIP() << "cannot run as an unprivileged user here";
  }
  EXPECT_EQ(child->exitCode, 0u) << child->out;
  EXPECT_THAT(child->out, HasSubstr(" DeleteService()....\n"));
  EXPECT_THAT(child->out, HasSubstr(" Could not open SCManager()....\n"));
  EXPECT_THAT(child->out, HasSubstr(" StopService()....\n"));
  const std::string denied = "  " + platform::SystemErrorText(platform::kErrorAccessDenied).value_or("?") + "\n";
  EXPECT_THAT(child->err, HasSubstr(denied));
  EXPECT_THAT(child->out, testing::Not(HasSubstr(denied)));
}

}  // namespace
