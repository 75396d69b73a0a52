#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/tests/hostile_user.h"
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

// TEMP is often open to everyone: a named pipe planted as the marker must
// neither block the program (an open for reading would wait for a writer)
// nor turn verbose mode on.
TEST(VerboseMode, APlantedPipeNeitherBlocksNorCounts) {
  qxtest::TempDir temp;
  if (!platform::testonly::PlantPipe(temp.Path() + "/qx_verbose")) GTEST_SKIP() << "no named pipe at a file path here";
  qxtest::ScopedEnv env("TEMP", temp.Path());
  EXPECT_EQ(IsVerboseMode(), 0);
}
