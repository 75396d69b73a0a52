// The product's registry view (found by the runtime key, the own view first,
// and then used for every product key of the run), the installation state and
// the verbose switch.
#include "qxsetup/qxinstall.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/tests/hostile_user.h"
#include "qxsetup/heap_text.h"
#include "qxsetup/keys.h"
#include "qxsetup/ntregistryA.h"
#include "tests/support/testsupport.h"

namespace registry = platform::registry;
using platform::registry::View;
using std::string_literals::operator""s;

namespace {

std::optional<std::string> ReadString(const char* key, const char* name, View view) {
  return qx::TakeString(GetRegistryStringA(key, name, view));
}

using RegistryState = qxtest::FreshMachine;

// Both product keys removed from both views before and after each test.
class ProductViewTest : public ::testing::Test {
 protected:
  void SetUp() override { RemoveProduct(); }
  void TearDown() override { RemoveProduct(); }

  static void RemoveProduct() {
    for (const View view : {View::Native, View::Other}) {
      registry::DeleteKeyTree(qx::kServerKey, view);
      registry::DeleteKeyTree(qx::kRuntimeKey, view);
    }
  }

  // The keys an installer leaves in one view: runtime configured, server
  // installed below `root` with the given installation state (empty: none).
  static void Install(View view, const std::string& root, const std::string& serverState) {
    ASSERT_EQ(registry::CreateKey(qx::kRuntimeKey, view), 0u);
    ASSERT_EQ(registry::CreateKey(qx::kServerKey, view), 0u);
    ASSERT_EQ(registry::WriteString(qx::kRuntimeKey, "Path", root + "\\Runtime", view), 0u);
    ASSERT_EQ(registry::WriteString(qx::kRuntimeKey, "Configured", "Yes", view), 0u);
    ASSERT_EQ(registry::WriteString(qx::kServerKey, "Path", root + "\\Sendral", view), 0u);
    if (!serverState.empty()) {
      ASSERT_EQ(registry::WriteString(qx::kServerKey, "Configured", serverState, view), 0u);
    }
  }

  qxtest::TempDir system_;
  qxtest::ScopedEnv root_{"QX_SYSTEM_ROOT", system_.Path()};
};

}  // namespace

TEST_F(ProductViewTest, KeysOnlyInTheOtherViewAreReadAndWrittenThere) {
  Install(View::Other, "D:\\Other", "");
  const View view = FindProductView();
  EXPECT_EQ(registry::ViewHolding(qx::kRuntimeKey), view);
  EXPECT_EQ(ReadString(qx::kRuntimeKey, "Path", view), "D:\\Other\\Runtime");
  EXPECT_EQ(ReadString(qx::kServerKey, "Path", view), "D:\\Other\\Sendral");
  EXPECT_EQ(GetConfiguredState(qx::kRuntimeKey, view), 1);
  EXPECT_EQ(GetConfiguredState(qx::kServerKey, view), 0);
  ASSERT_EQ(SetConfiguredState("Working", view), 1);
  EXPECT_EQ(registry::ReadValue(qx::kServerKey, "Configured", View::Other), "Working\0"s);
  EXPECT_EQ(GetConfiguredState(qx::kServerKey, view), 2);
  if (qxtest::SeparateRegistryViews()) {
    EXPECT_EQ(view, View::Other);
    EXPECT_FALSE(registry::KeyExists(qx::kServerKey, View::Native));
    EXPECT_FALSE(registry::KeyExists(qx::kRuntimeKey, View::Native));
  }
}

TEST_F(ProductViewTest, TheOwnViewWinsWhenBothViewsHoldTheKeys) {
  Install(View::Other, "D:\\Other", "Working");
  Install(View::Native, "D:\\Own", "No");
  const View view = FindProductView();
  EXPECT_EQ(view, View::Native);
  EXPECT_EQ(ReadString(qx::kRuntimeKey, "Path", view), "D:\\Own\\Runtime");
  EXPECT_EQ(GetConfiguredState(qx::kServerKey, view), 0);
  ASSERT_EQ(SetConfiguredState("Yes", view), 1);
  EXPECT_EQ(registry::ReadValue(qx::kServerKey, "Configured", View::Native), "Yes\0"s);
  if (qxtest::SeparateRegistryViews()) {
    EXPECT_EQ(registry::ReadValue(qx::kServerKey, "Configured", View::Other), "Working\0"s);
  }
}

// The runtime key alone decides: a server key in the other view is not
// borrowed, so a run never mixes the views.
TEST_F(ProductViewTest, TheRuntimeKeyDecidesForTheServerKeyToo) {
  if (!qxtest::SeparateRegistryViews()) GTEST_SKIP() << "the registry has a single view here";
  Install(View::Other, "D:\\Other", "No");
  ASSERT_EQ(registry::DeleteKeyTree(qx::kRuntimeKey, View::Other), 0u);
  ASSERT_EQ(registry::CreateKey(qx::kRuntimeKey, View::Native), 0u);
  const View view = FindProductView();
  EXPECT_EQ(view, View::Native);
  EXPECT_EQ(GetConfiguredState(qx::kServerKey, view), 0);
  EXPECT_EQ(SetConfiguredState("Working", view), 0);
  EXPECT_EQ(registry::ReadValue(qx::kServerKey, "Configured", View::Other), "No\0"s);
}

TEST_F(ProductViewTest, WithoutTheRuntimeKeyTheOwnViewIsUsed) { EXPECT_EQ(FindProductView(), View::Native); }

TEST_F(RegistryState, ConfiguredStateFoldsTheStoredText) {
  const struct {
    std::string stored;
    int expected;
  } cases[] = {
      {"Yes", 1}, {"Working", 2}, {"No", 0}, {"Working ", 0}, {"working", 0}, {"yes", 0}, {"", 0}, {"Maybe", 0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(registry::WriteString(qx::kRuntimeKey, "Configured", c.stored, View::Native), 0u);
    EXPECT_EQ(GetConfiguredState(qx::kRuntimeKey, View::Native), c.expected) << '"' << c.stored << '"';
  }
}

TEST_F(RegistryState, ConfiguredStateIsZeroWithoutValueOrKey) {
  EXPECT_EQ(GetConfiguredState(qx::kRuntimeKey, View::Native), 0);
  EXPECT_EQ(GetConfiguredState("SOFTWARE\\Quenmar\\No Such Component", View::Native), 0);
}

TEST_F(RegistryState, WorkingThenYesReadBack) {
  ASSERT_EQ(SetConfiguredState("Working", View::Native), 1);
  EXPECT_EQ(registry::ReadValue(qx::kServerKey, "Configured", View::Native), "Working\0"s);
  EXPECT_EQ(GetConfiguredState(qx::kServerKey, View::Native), 2);
  ASSERT_EQ(SetConfiguredState("Yes", View::Native), 1);
  EXPECT_EQ(GetConfiguredState(qx::kServerKey, View::Native), 1);
  ASSERT_EQ(SetConfiguredState("No", View::Native), 1);
  EXPECT_EQ(GetConfiguredState(qx::kServerKey, View::Native), 0);
}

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

// TEMP is often open to everyone: a marker another account left there (or a
// link to one) must not stop an unattended run at a box.
TEST(VerboseMode, OnlyAMarkerOfThisAccountOrTheSystemCounts) {
  qxtest::TempDir temp;
  qxtest::ScopedEnv env("TEMP", temp.Path());
  if (!platform::testonly::PlantOtherUsersFile(temp.Path() + "/qx_verbose")) {
    GTEST_SKIP() << "this process cannot give a file to another account";
  }
  EXPECT_EQ(IsVerboseMode(), 0);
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
