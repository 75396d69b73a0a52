// The registry's record of unfinished objects: the names, one a line, in the
// server key's value "Unfinished", which exists only while it names one.
#include "qxsetup/unfinished.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry.h"
#include "qxsetup/keys.h"
#include "tests/support/testsupport.h"

using platform::registry::View;

namespace {

struct TextCase {
  std::string text;
  std::vector<std::string> names;
};

// What earlier versions or a hand may have left reads as the names it holds.
TEST(UnfinishedRecordText, HoldsTheNamesOneALine) {
  const TextCase cases[] = {
      {"", {}},
      {"su-admins", {"su-admins"}},
      {"su-admins\ndefault-sendral", {"su-admins", "default-sendral"}},
      {"\nsu-admins\n\ndefault-sendral\n", {"su-admins", "default-sendral"}},
      {"\n", {}},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(UnfinishedNamesIn(c.text), c.names) << c.text;
    EXPECT_EQ(UnfinishedNamesIn(UnfinishedRecordText(c.names)), c.names) << c.text;
  }
  EXPECT_EQ(UnfinishedRecordText({"su-admins", "default-sendral"}), "su-admins\ndefault-sendral");
}

using RegistryUnfinishedRecord = qxtest::FreshMachine;

TEST_F(RegistryUnfinishedRecord, KeepsTheListAndDeletesTheValueWhenItNamesNothing) {
  RegistryUnfinishedObjectRecord record(View::Native);
  EXPECT_TRUE(record.Names().empty());
  ASSERT_TRUE(record.SetNames({"su-admins", "default-sendral"}));
  EXPECT_EQ(record.Names(), (std::vector<std::string>{"su-admins", "default-sendral"}));
  EXPECT_EQ(platform::registry::ReadValue(qx::kServerKey, "Unfinished", View::Native),
            std::string("su-admins\ndefault-sendral") + '\0');
  ASSERT_TRUE(record.SetNames({}));
  EXPECT_FALSE(platform::registry::ReadValue(qx::kServerKey, "Unfinished", View::Native));
  EXPECT_TRUE(record.Clear()) << "nothing to delete counts as cleared";
}

}  // namespace
