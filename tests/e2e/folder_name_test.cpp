// Installations in folders whose names hold characters outside the ANSI code
// page: both programs work on exactly the stored folder, never on a folder
// whose name merely looks alike ("wc O" for "wc Ω").
#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/e2e/sandbox_fixture.h"

namespace e2e {
namespace {

using platform::registry::View;

const std::string kPw = "-m " + kAdminPassword;

struct FolderCase {
  const char* folder;     // UTF-8
  const char* lookAlike;  // what a best-fit mapping to an ANSI code page makes of it
};

class NonAsciiFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(NonAsciiFolder, ConfigureAndUnconfigureTouchOnlyTheStoredFolder) {
  Sandbox sandbox("", GetParam().folder);
  const std::string lookAlike = sandbox.Parent() + "/" + GetParam().lookAlike + "/sendral";
  for (const char* folder : {"/.configuredir", "/www/jct"}) {
    ASSERT_EQ(platform::files::CreateDirectories(lookAlike + folder), 0u);
    ASSERT_TRUE(platform::files::WriteAtomically(lookAlike + folder + "/planted", "keep me\n"));
  }
  sandbox.Write("sendral/www/jct/junction", "");

  const auto config = sandbox.Config(kPw + " -q");
  EXPECT_EQ(config.exitCode, 0u) << config.err;
  EXPECT_EQ(sandbox.Configured(View::Native), "Yes");
  EXPECT_NE(sandbox.Read("sendral/etc/sendrald.conf").value_or("").find("server-name = " + sandbox.HostName()),
            std::string::npos);
  EXPECT_EQ(sandbox.ServiceState(), "running");

  const auto unconfig = sandbox.Unconfig("-deconfig " + kPw + " -q");
  EXPECT_EQ(unconfig.exitCode, 0u) << unconfig.err;
  EXPECT_EQ(sandbox.Configured(View::Native), "No");
  EXPECT_EQ(sandbox.ServiceState(), "absent");
  EXPECT_FALSE(platform::files::IsRegularFile(sandbox.PathOf("sendral/www/jct/junction")));
  EXPECT_TRUE(platform::files::IsDirectory(sandbox.PathOf("sendral/www/jct")));
  EXPECT_FALSE(platform::files::IsDirectory(sandbox.PathOf("sendral/.configuredir")));
  for (const char* planted : {"/.configuredir/planted", "/www/jct/planted"}) {
    EXPECT_EQ(platform::files::ReadAll(lookAlike + planted), "keep me\n") << planted;
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, NonAsciiFolder,
                         testing::Values(FolderCase{"wc \xC3\xA4", "wc a"}, FolderCase{"wc \xCE\xA9", "wc O"}),
                         [](const testing::TestParamInfo<FolderCase>& info) {
                           return info.index == 0 ? std::string("LatinSmallAWithDiaeresis")
                                                  : std::string("GreekCapitalOmega");
                         });

}  // namespace
}  // namespace e2e
