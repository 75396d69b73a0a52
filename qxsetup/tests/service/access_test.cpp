// Without the rights to change the machine the manager is refused. On Linux
// that is tried as an unprivileged user (the tests may run as root, for whom
// every folder is writable); where no such user can be taken on, the test is
// skipped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/capture.h"
#include "platform/syserror.h"
#include "qxsetup/register.h"
#include "qxsetup/servicecontrol.h"
#include "tests/support/testsupport.h"

namespace {

using testing::HasSubstr;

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
