/*
 * Writes text values to a registry key below a temporary system root and checks that GetQXPath
 * returns them as terminated wide text, or null when the key or value is missing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/registry.h"
#include "qxsetup/heap_text.h"
#include "qxsetup/register.h"
#include "tests/support/testsupport.h"

namespace {

constexpr const char* kKey = "SOFTWARE\\Quenmar\\QxServiceTest";

using qx::unique_wide_text;

class GetQXPathTest : public testing::Test {
 protected:
  GetQXPathTest() : systemRoot_("QX_SYSTEM_ROOT", dir_.Path()) { platform::registry::CreateKey(kKey); }
  // The key is deleted while QX_SYSTEM_ROOT still points at the temporary root, because members
  // are destroyed after this body has run.
  ~GetQXPathTest() override { platform::registry::DeleteKeyTree(kKey); }

  qxtest::TempDir dir_;
  qxtest::ScopedEnv systemRoot_;
};

TEST_F(GetQXPathTest, ReturnsTheStoredTextTerminated) {
  using platform::registry::ValueType;
  // The length 11 is the ten characters of the path plus a stored zero. The second row is stored
  // without a zero and must still come back terminated.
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
    ASSERT_EQ(platform::registry::WriteRaw(kKey, c.name, ValueType::String, c.stored), 0u);
    const std::wstring name(c.name, c.name + std::char_traits<char>::length(c.name));
    unique_wide_text text(GetQXPath(L"SOFTWARE\\Quenmar\\QxServiceTest", name.c_str()));
    // This check is fatal because building a wstring from null is undefined.
    ASSERT_NE(text, nullptr) << c.name;
    EXPECT_EQ(std::wstring(text.get()), c.expected) << c.name;
  }
}

TEST_F(GetQXPathTest, GivesNullForAMissingKeyOrValue) {
  EXPECT_EQ(unique_wide_text(GetQXPath(L"SOFTWARE\\Quenmar\\QxServiceTest", L"Missing")), nullptr);
  EXPECT_EQ(unique_wide_text(GetQXPath(L"SOFTWARE\\Quenmar\\QxServiceTest\\Missing", L"Path")), nullptr);
}

}  // namespace
