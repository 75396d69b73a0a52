// Narrow registry access: the string reader and writer, and the computer
// name.
#include "qxsetup/ntregistryA.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/registry.h"
#include "qxsetup/heap_text.h"
#include "qxsetup/keys.h"
#include "qxsetup/qxinstall.h"
#include "tests/support/testsupport.h"

namespace registry = platform::registry;
using platform::registry::View;
using std::string_literals::operator""s;

namespace {

std::optional<std::string> ReadString(const char* key, const char* name) {
  return qx::TakeString(GetRegistryStringA(key, name, View::Native));
}

using RegistryState = qxtest::FreshMachine;

// The reader and the writer name the view they work in; a call without it
// does not compile.
template <class... A>
using GetStringCall = decltype(GetRegistryStringA(std::declval<A>()...));
template <class... A>
using SetStringCall = decltype(SetRegistryStringA(std::declval<A>()...));
static_assert(qxtest::kNeedsView<GetStringCall, const char*, const char*>);
static_assert(qxtest::kNeedsView<SetStringCall, const char*, const char*, const char*>);

}  // namespace

TEST_F(RegistryState, StringReaderTerminatesWhatIsStored) {
  ASSERT_EQ(registry::WriteString(qx::kServerKey, "Empty", "", View::Native), 0u);
  EXPECT_EQ(ReadString(qx::kServerKey, "Empty"), "");
  ASSERT_EQ(registry::WriteRaw(qx::kServerKey, "Bare", registry::ValueType::String, "D:\\Sendral", View::Native), 0u);
  EXPECT_EQ(ReadString(qx::kServerKey, "Bare"), "D:\\Sendral");
  ASSERT_EQ(registry::WriteDword(qx::kServerKey, "Number", 0x00414243u, View::Native), 0u);
  EXPECT_EQ(ReadString(qx::kServerKey, "Number"), "CBA");  // the type is not examined
  EXPECT_EQ(ReadString(qx::kServerKey, "Missing"), std::nullopt);
  EXPECT_EQ(ReadString("SOFTWARE\\Quenmar\\Missing", "Path"), std::nullopt);
}

TEST_F(RegistryState, WritersGiveOneOnSuccessAndNeverCreateTheKey) {
  EXPECT_EQ(SetRegistryStringA(qx::kServerKey, "Path", "D:\\Sendral", View::Native), 1);
  EXPECT_EQ(registry::ReadValue(qx::kServerKey, "Path", View::Native), "D:\\Sendral\0"s);
  ASSERT_EQ(registry::DeleteKeyTree(qx::kServerKey, View::Native), 0u);
  EXPECT_EQ(SetConfiguredState("Working", View::Native), 0);
  EXPECT_EQ(SetRegistryStringA(qx::kServerKey, "Configured", "Yes", View::Native), 0);
  EXPECT_FALSE(registry::KeyExists(qx::kServerKey, View::Native));
}

// A computer name that is empty or holds a control character counts as
// absent: it would break the lines and command lines it goes into.
TEST_F(RegistryState, ComputerNameWithALineBreakOrEmptyIsAbsent) {
  using qx::kComputerNameKey;
  const std::optional<std::string> original = registry::ReadValue(kComputerNameKey, "ComputerName", View::Native);
  registry::CreateKey(kComputerNameKey, View::Native);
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
    ASSERT_EQ(registry::WriteString(kComputerNameKey, "ComputerName", c.stored, View::Native), 0u);
    EXPECT_EQ(qx::TakeString(GetComputerNameString()), c.expected) << '"' << c.stored << '"';
  }
  if (original) {
    registry::WriteRaw(kComputerNameKey, "ComputerName", registry::ValueType::String, *original, View::Native);
  }
}
