// The two registry views of 64-bit Windows are kept apart: what one view
// holds, the other neither shows nor loses.
#include <gtest/gtest.h>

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
