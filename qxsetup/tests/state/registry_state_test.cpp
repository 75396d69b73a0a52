/*
 * Checks the installation state, the registry string reader and writer, and the reading of the
 * computer name. Each test starts with a server key and a runtime key that exist but hold no
 * values; the fixture makes them anew and removes them afterwards. Most checks pair a function
 * under test with a direct platform::registry call, so that one side doesn't rely on the code
 * being tested. The calls name no view, so they all rest on the default one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/registry.h"
#include "qxsetup/heap_text.h"
#include "qxsetup/ntregistryA.h"
#include "qxsetup/qxinstall.h"
#include "tests/support/testsupport.h"

namespace registry = platform::registry;
using std::string_literals::operator""s;

namespace {

constexpr const char* kServerKey = "SOFTWARE\\Quenmar\\Hallgard Sendral\\4.1";
constexpr const char* kRuntimeKey = "SOFTWARE\\Quenmar\\Orvelle Runtime\\4.1";

std::optional<std::string> ReadString(const char* key, const char* name) {
  return qx::TakeString(GetRegistryStringA(key, name));
}

// A fresh emulated machine on Linux; on Windows the test prefix's own
// registry, where both product keys are made afresh for each test.
class RegistryState : public ::testing::Test {
 protected:
  // Deletes first, because values left by a run that never reached TearDown would otherwise
  // survive; those results go unchecked, since the keys may not exist.
  void SetUp() override {
    registry::DeleteKeyTree(kServerKey);
    registry::DeleteKeyTree(kRuntimeKey);
    ASSERT_EQ(registry::CreateKey(kServerKey), 0u);
    ASSERT_EQ(registry::CreateKey(kRuntimeKey), 0u);
  }
  void TearDown() override {
    registry::DeleteKeyTree(kServerKey);
    registry::DeleteKeyTree(kRuntimeKey);
  }

  // Must stay declared before root_, whose initializer takes its path; members are destroyed in
  // reverse order, so the folder object outlives root_.
  qxtest::TempDir system_;
  qxtest::ScopedEnv root_{"QX_SYSTEM_ROOT", system_.Path()};
};

}  // namespace

TEST_F(RegistryState, ConfiguredStateFoldsTheStoredText) {
  const struct {
    std::string stored;
    int expected;
  } cases[] = {
      {"Yes", 1}, {"Working", 2}, {"No", 0}, {"Working ", 0}, {"working", 0}, {"yes", 0}, {"", 0}, {"Maybe", 0},
  };
  // Each case overwrites the same value. Only the exact texts "Yes" and "Working" count: another
  // letter case or a trailing blank gives 0.
  for (const auto& c : cases) {
    ASSERT_EQ(registry::WriteString(kRuntimeKey, "Configured", c.stored), 0u);
    EXPECT_EQ(GetConfiguredState(kRuntimeKey), c.expected) << '"' << c.stored << '"';
  }
}

// SetUp leaves the runtime key without values, so the first check covers a missing value and the
// second a missing key.
TEST_F(RegistryState, ConfiguredStateIsZeroWithoutValueOrKey) {
  EXPECT_EQ(GetConfiguredState(kRuntimeKey), 0);
  EXPECT_EQ(GetConfiguredState("SOFTWARE\\Quenmar\\No Such Component"), 0);
}

TEST_F(RegistryState, StringReaderTerminatesWhatIsStored) {
  ASSERT_EQ(registry::WriteString(kServerKey, "Empty", ""), 0u);
  EXPECT_EQ(ReadString(kServerKey, "Empty"), "");
  ASSERT_EQ(registry::WriteRaw(kServerKey, "Bare", registry::ValueType::String, "D:\\Sendral"), 0u);
  EXPECT_EQ(ReadString(kServerKey, "Bare"), "D:\\Sendral");
  // Stored little-endian as 43 42 41 00, so the zero high byte ends the text after "CBA".
  ASSERT_EQ(registry::WriteDword(kServerKey, "Number", 0x00414243u), 0u);
  EXPECT_EQ(ReadString(kServerKey, "Number"), "CBA");  // the type is not examined
  EXPECT_EQ(ReadString(kServerKey, "Missing"), std::nullopt);
  EXPECT_EQ(ReadString("SOFTWARE\\Quenmar\\Missing", "Path"), std::nullopt);
}

TEST_F(RegistryState, WritersGiveOneOnSuccessAndNeverCreateTheKey) {
  EXPECT_EQ(SetRegistryStringA(kServerKey, "Path", "D:\\Sendral"), 1);
  EXPECT_EQ(registry::ReadValue(kServerKey, "Path"), "D:\\Sendral\0"s);
  ASSERT_EQ(registry::DeleteKeyTree(kServerKey), 0u);
  EXPECT_EQ(SetConfiguredState("Working"), 0);
  EXPECT_EQ(SetRegistryStringA(kServerKey, "Configured", "Yes"), 0);
  EXPECT_FALSE(registry::KeyExists(kServerKey));
}

TEST_F(RegistryState, WorkingThenYesReadBack) {
  // SetConfiguredState takes no key: it writes "Configured" in the server key, which the raw read
  // confirms before the state is read back.
  ASSERT_EQ(SetConfiguredState("Working"), 1);
  EXPECT_EQ(registry::ReadValue(kServerKey, "Configured"), "Working\0"s);
  EXPECT_EQ(GetConfiguredState(kServerKey), 2);
  ASSERT_EQ(SetConfiguredState("Yes"), 1);
  EXPECT_EQ(GetConfiguredState(kServerKey), 1);
  ASSERT_EQ(SetConfiguredState("No"), 1);
  EXPECT_EQ(GetConfiguredState(kServerKey), 0);
}

// A computer name that is empty or holds a control character counts as
// absent: it would break the lines and command lines it goes into.
TEST_F(RegistryState, ComputerNameWithALineBreakOrEmptyIsAbsent) {
  constexpr const char* kComputerNameKey = "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName";
  const std::optional<std::string> original = registry::ReadValue(kComputerNameKey, "ComputerName");
  registry::CreateKey(kComputerNameKey);
  const struct {
    std::string stored;
    std::optional<std::string> expected;
  } cases[] = {
      {"WEB01", "WEB01"},        {"WEB-01", "WEB-01"},
      {"", std::nullopt},        {"WEB01\n[server]", std::nullopt},
      {"WEB01\r", std::nullopt}, {"WEB\t01", std::nullopt},
      {"WEB\x7f", std::nullopt},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(registry::WriteString(kComputerNameKey, "ComputerName", c.stored), 0u);
    // The returned text is the caller's to release with std::free; a null pointer stands for an
    // absent name.
    std::unique_ptr<char, decltype(&std::free)> name(GetComputerNameString(), &std::free);
    EXPECT_EQ(name ? std::optional<std::string>(name.get()) : std::nullopt, c.expected) << '"' << c.stored << '"';
  }
  if (original) registry::WriteRaw(kComputerNameKey, "ComputerName", registry::ValueType::String, *original);
}
