#include <gtest/gtest.h>

#include "platform/files.h"
#include "qxsetup/qxinstall.h"
#include "tests/support/testsupport.h"

TEST(VerboseMode, OnlyAReadableMarkerFileTurnsItOn) {
  qxtest::TempDir temp;
  {
    qxtest::ScopedEnv unset("TEMP", std::nullopt);
    EXPECT_EQ(IsVerboseMode(), 0);
  }
  qxtest::ScopedEnv env("TEMP", temp.Path());
  EXPECT_EQ(IsVerboseMode(), 0);
  ASSERT_EQ(platform::files::CreateDirectories(temp.Path() + "/qx_verbose"), 0u);
  EXPECT_EQ(IsVerboseMode(), 0);  // a folder of that name cannot be opened as a file
  ASSERT_EQ(platform::files::RemoveDirectory(temp.Path() + "/qx_verbose"), 0u);
  temp.Write("qx_verbose", "");
  EXPECT_EQ(IsVerboseMode(), 1);
  ASSERT_EQ(platform::files::DeleteFile(temp.Path() + "/qx_verbose"), 0u);
  EXPECT_EQ(IsVerboseMode(), 0);  // asked afresh at every call
}
