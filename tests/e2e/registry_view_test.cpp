// The programs find the product in whichever registry view its installer
// wrote the keys into, and keep to that view for the whole run.
#include <gtest/gtest.h>

#include <utility>

#include "platform/registry.h"
#include "qxsetup/keys.h"
#include "tests/e2e/sandbox_fixture.h"

namespace e2e {
namespace {

using platform::registry::View;

const std::string kPw = "-m " + kAdminPassword;

// The sandbox's registry helpers name the view they work in; a call without
// it does not compile.
template <class... A>
using ConfiguredCall = decltype(std::declval<const Sandbox&>().Configured(std::declval<A>()...));
template <class... A>
using SetConfiguredCall = decltype(std::declval<const Sandbox&>().SetConfigured(std::declval<A>()...));
static_assert(qxtest::kNeedsView<ConfiguredCall>);
static_assert(qxtest::kNeedsView<SetConfiguredCall, const char*, const char*>);

// True only when both product keys are absent from the view; either one alone makes it false.
bool NoProductKeyIn(View view) {
  return !platform::registry::KeyExists(qx::kRuntimeKey, view) && !platform::registry::KeyExists(qx::kServerKey, view);
}

TEST(RegistryView, KeysOfA32BitInstallerAreUsedWhereTheyAre) {
  if (!qxtest::SeparateRegistryViews()) GTEST_SKIP() << "the registry has a single view here";
  Sandbox sandbox("--32bit-view");
  // Shows that the sandbox put nothing in the native view, without which the later checks there
  // would prove nothing.
  ASSERT_TRUE(NoProductKeyIn(View::Native));

  const auto config = sandbox.Config(kPw + " -q");
  ASSERT_EQ(config.exitCode, 0u) << config.out << config.err;
  // The view must be named, as Configured() looks in the native one by default.
  EXPECT_EQ(sandbox.Configured(View::Other), "Yes");
  EXPECT_EQ(sandbox.ServiceState(), "running");
  // A run that wrote to its default view instead of the one it found would have created a key
  // here.
  EXPECT_TRUE(NoProductKeyIn(View::Native));

  const auto deconfig = sandbox.Unconfig("-deconfig " + kPw + " -q");
  EXPECT_EQ(deconfig.exitCode, 0u) << deconfig.out << deconfig.err;
  EXPECT_EQ(sandbox.Configured(View::Other), "No");
  EXPECT_EQ(sandbox.ServiceState(), "absent");
  EXPECT_FALSE(sandbox.Read("sendral/keytabs/sendrald.kdb").has_value());

  // Without -deconfig this is the removal, which is refused with status 2 while the state reads
  // "Yes", so the deconfiguration has to come first.
  const auto remove = sandbox.Unconfig("-q");
  EXPECT_EQ(remove.exitCode, 0u) << remove.out << remove.err;
  EXPECT_EQ(sandbox.Configured(View::Other), "No");
  EXPECT_TRUE(NoProductKeyIn(View::Native));
}

// A leftover of another installation in the other view: a runtime elsewhere
// and a server there that would count as configured.
void PlantInOtherView() {
  namespace reg = platform::registry;
  ASSERT_EQ(reg::CreateKey(qx::kRuntimeKey, View::Other), 0u);
  ASSERT_EQ(reg::CreateKey(qx::kServerKey, View::Other), 0u);
  ASSERT_EQ(reg::WriteString(qx::kRuntimeKey, "Path", "C:\\Elsewhere\\runtime", View::Other), 0u);
  ASSERT_EQ(reg::WriteString(qx::kRuntimeKey, "Configured", "Yes", View::Other), 0u);
  ASSERT_EQ(reg::WriteString(qx::kServerKey, "Path", "C:\\Elsewhere\\sendral", View::Other), 0u);
  // "Working" differs from the "Yes" and "No" that the runs leave behind, so a write to the wrong
  // view would show.
  ASSERT_EQ(reg::WriteString(qx::kServerKey, "Configured", "Working", View::Other), 0u);
}

TEST(RegistryView, TheProgramsOwnViewWinsWhenBothHoldTheKeys) {
  if (!qxtest::SeparateRegistryViews()) GTEST_SKIP() << "the registry has a single view here";
  Sandbox sandbox;
  // Needs no clean-up here: the Sandbox destructor deletes both key trees in the other view.
  PlantInOtherView();

  const auto config = sandbox.Config(kPw + " -q");
  ASSERT_EQ(config.exitCode, 0u) << config.out << config.err;
  EXPECT_EQ(sandbox.Configured(View::Native), "Yes");
  EXPECT_EQ(sandbox.ServiceState(), "running");

  const auto deconfig = sandbox.Unconfig("-deconfig " + kPw + " -q");
  EXPECT_EQ(deconfig.exitCode, 0u) << deconfig.out << deconfig.err;
  EXPECT_EQ(sandbox.Configured(View::Native), "No");

  const auto remove = sandbox.Unconfig("-q");
  EXPECT_EQ(remove.exitCode, 0u) << remove.out << remove.err;
  EXPECT_EQ(sandbox.Configured(View::Other), "Working");
  // ReadValue keeps the stored terminating zero, which Configured() strips: 20 characters and the
  // zero make 21. The length is given because a plain literal would end at that zero.
  EXPECT_EQ(platform::registry::ReadValue(qx::kServerKey, "Path", View::Other),
            std::string("C:\\Elsewhere\\sendral\0", 21));
}

}  // namespace
}  // namespace e2e
