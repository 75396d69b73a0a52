// The two registry views of 64-bit Windows are kept apart: what one view
// holds, the other neither shows nor loses. Which flag reaches which view is
// decided on the widths of the process and the system, so the 32-bit build's
// choice is shown here with the widths given.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

#include "platform/native/registry_native.h"
#include "platform/registry.h"
#include "platform/syserror.h"
#include "tests/support/testsupport.h"

namespace registry = platform::registry;
using platform::registry::View;
using std::string_literals::operator""s;

namespace {

class RegistryViews : public ::testing::Test {
 protected:
  void TearDown() override {
    registry::DeleteKeyTree(key_, View::Native);
    registry::DeleteKeyTree(key_, View::Other);
  }

  const std::string key_ = qxtest::UniqueKeyName("SOFTWARE\\QxViewTest");
};

}  // namespace

TEST_F(RegistryViews, AreSeparate) { EXPECT_TRUE(qxtest::SeparateRegistryViews()); }

TEST_F(RegistryViews, EachViewKeepsItsOwnValuesAndLosesNothingToTheOther) {
  for (const View view : {View::Native, View::Other}) {
    ASSERT_EQ(registry::CreateKey(key_ + "\\Child", view), 0u);
    ASSERT_EQ(registry::WriteString(key_, "Configured", view == View::Native ? "Own" : "Other", view), 0u);
  }
  EXPECT_EQ(registry::ReadValue(key_, "Configured", View::Native), "Own\0"s);
  EXPECT_EQ(registry::ReadValue(key_, "Configured", View::Other), "Other\0"s);
  EXPECT_EQ(registry::ReadValueWide(std::wstring(key_.begin(), key_.end()), L"Configured", View::Other),
            std::wstring(L"Other\0", 6));

  EXPECT_EQ(registry::DeleteKeyTree(key_, View::Other), 0u);
  EXPECT_FALSE(registry::KeyExists(key_, View::Other));
  EXPECT_TRUE(registry::KeyExists(key_ + "\\Child", View::Native));
  EXPECT_EQ(registry::ReadValue(key_, "Configured", View::Native), "Own\0"s);
  EXPECT_EQ(registry::DeleteKeyTree(key_, View::Other), platform::kErrorFileNotFound);
}

// Keys outside SOFTWARE are the same in both views.
TEST_F(RegistryViews, TheComputerNameIsTheSameInBoth) {
  const char* key = "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName";
  const auto own = registry::ReadValue(key, "ComputerName", View::Native);
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ(registry::ReadValue(key, "ComputerName", View::Other), own);
}

namespace {

using platform::registry::detail::Width;

// Makes the registry layer believe it runs on a system of the given width.
class InjectedSystemWidth {
 public:
  explicit InjectedSystemWidth(Width width) {
    platform::registry::detail::SetSystemWidthQuery([width] { return width; });
  }
  ~InjectedSystemWidth() { platform::registry::detail::SetSystemWidthQuery(nullptr); }
  InjectedSystemWidth(const InjectedSystemWidth&) = delete;
  InjectedSystemWidth& operator=(const InjectedSystemWidth&) = delete;
};

}  // namespace

TEST(RegistryViewAccess, EachWidthReachesTheOtherViewWithItsOwnFlag) {
  struct Case {
    Width process;
    Width system;
    View wanted;
    std::optional<uint32_t> flag;
  };
  const Case cases[] = {
      // The 64-bit build on 64-bit Windows: the 32-bit view is the other one.
      {Width::Bits64, Width::Bits64, View::Native, 0},
      {Width::Bits64, Width::Bits64, View::Other, KEY_WOW64_32KEY},
      // The 32-bit build on 64-bit Windows (WOW64): its own view is the
      // 32-bit one; the 64-bit view is the other one.
      {Width::Bits32, Width::Bits64, View::Native, 0},
      {Width::Bits32, Width::Bits64, View::Other, KEY_WOW64_64KEY},
      // 32-bit Windows has a single view: no other one to reach.
      {Width::Bits32, Width::Bits32, View::Native, 0},
      {Width::Bits32, Width::Bits32, View::Other, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::registry::detail::ViewAccess(c.process, c.system, c.wanted), c.flag)
        << "process " << (c.process == Width::Bits64 ? 64 : 32) << ", system " << (c.system == Width::Bits64 ? 64 : 32)
        << ", " << (c.wanted == View::Native ? "own" : "other") << " view";
  }
}

TEST(RegistryViewAccess, TheProcessWidthIsTheBuilds) {
  EXPECT_EQ(platform::registry::detail::ProcessWidth(), sizeof(void*) == 8 ? Width::Bits64 : Width::Bits32);
}

// On a system with one view, the other view holds nothing and takes nothing:
// a key is never found twice, nor written where the caller did not ask.
TEST_F(RegistryViews, ASystemWithOneViewHasNoOther) {
  ASSERT_EQ(registry::CreateKey(key_, View::Native), 0u);
  ASSERT_EQ(registry::WriteString(key_, "Configured", "Own", View::Native), 0u);
  const InjectedSystemWidth oneView(Width::Bits32);
  EXPECT_FALSE(registry::KeyExists(key_, View::Other));
  EXPECT_EQ(registry::ReadValue(key_, "Configured", View::Other), std::nullopt);
  EXPECT_EQ(registry::ReadValueWide(std::wstring(key_.begin(), key_.end()), L"Configured", View::Other), std::nullopt);
  EXPECT_EQ(registry::WriteString(key_, "Configured", "Other", View::Other), platform::kErrorFileNotFound);
  EXPECT_EQ(registry::CreateKey(key_ + "\\Child", View::Other), platform::kErrorFileNotFound);
  EXPECT_EQ(registry::DeleteKeyTree(key_, View::Other), platform::kErrorFileNotFound);
  EXPECT_EQ(registry::ViewHolding(key_), View::Native);
  EXPECT_EQ(registry::ReadValue(key_, "Configured", View::Native), "Own\0"s);
  EXPECT_FALSE(registry::KeyExists(key_ + "\\Child", View::Native));
}
