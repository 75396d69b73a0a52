/*
 * Checks that a held folder lists and deletes its own entries without following links or reaching
 * into other folders. Each test builds its tree in a temporary folder and tries to add a link to
 * another folder; where that fails, the first test skips its last check and the second leaves out
 * its link checks. The second test depends on its order: it compares the full listing, deletes
 * entries, then counts what is left.
 */
#include "platform/folder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/files.h"
#include "platform/syserror.h"
#include "platform/tests/folder_link.h"
#include "tests/support/testsupport.h"

namespace files = platform::files;
using platform::folder::HeldFolder;

namespace {

// Sorts the names so that the order of listing does not matter. A failed listing yields one
// made-up name, so it cannot pass for an empty folder.
std::vector<std::string> SortedNames(const HeldFolder& folder) {
  std::vector<std::string> names = folder.Names().value_or(std::vector<std::string>{"(unlisted)"});
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(HeldFolder, HoldsOnlyARealFolder) {
  qxtest::TempDir work;
  const std::string file = work.Write("file", "f");
  work.Write("other/keep", "k");
  EXPECT_TRUE(HeldFolder::Open(work.Path() + "/other"));
  EXPECT_FALSE(HeldFolder::Open(work.Path() + "/missing"));
  EXPECT_FALSE(HeldFolder::Open(file));
  platform::testonly::FolderLinks links;
  const std::string link = work.Path() + "/link";
  if (!links.Make(work.Path() + "/other", link)) GTEST_SKIP() << "no links to folders here";
  EXPECT_FALSE(HeldFolder::Open(link)) << "a link in the folder's place is never held";
}

// Deletes as DeleteFile would: a file, a link itself; a folder is refused,
// and so is any name that is not one entry of the folder.
TEST(HeldFolder, DeletesFilesAndLinksThemselvesOnly) {
  qxtest::TempDir work;
  work.Write("dir/file", "f");
  work.Write("dir/.hidden", "h");
  work.Write("dir/sub/keep", "k");
  work.Write("target/keep", "k");
  const std::string dir = work.Path() + "/dir";
  platform::testonly::FolderLinks links;
  const bool linked = links.Make(work.Path() + "/target", dir + "/link");
  const std::optional<HeldFolder> held = HeldFolder::Open(dir);
  ASSERT_TRUE(held);
  std::vector<std::string> expected = {".hidden", "file", "sub"};
  // Index 2 keeps the expected names sorted: .hidden, file, link, sub.
  if (linked) expected.insert(expected.begin() + 2, "link");
  EXPECT_EQ(SortedNames(*held), expected);

  struct Case {
    const char* name;
    uint32_t result;
  };
  // "sub/keep" exists, so its refusal comes from the separator in the name and not from a missing
  // file.
  const Case cases[] = {
      {"file", platform::kErrorSuccess},
      {".hidden", platform::kErrorSuccess},
      {"sub", platform::kErrorAccessDenied},
      {"missing", platform::kErrorFileNotFound},
      {"sub/keep", platform::kErrorInvalidParameter},
      {"sub\\keep", platform::kErrorInvalidParameter},
      {"..", platform::kErrorInvalidParameter},
      {".", platform::kErrorInvalidParameter},
      {"", platform::kErrorInvalidParameter},
  };
  for (const Case& c : cases) EXPECT_EQ(held->DeleteEntry(c.name), c.result) << c.name;
  EXPECT_EQ(files::ReadAll(dir + "/sub/keep").value_or("(missing)"), "k");
  if (linked) {
    // Wine refuses to delete a link to a folder that holds files.
    if (held->DeleteEntry("link") == platform::kErrorSuccess) {
      EXPECT_FALSE(files::IsLink(dir + "/link"));
    }
    // Holds whether or not the link was deleted: the folder it leads to must keep its content.
    EXPECT_EQ(files::ReadAll(work.Path() + "/target/keep").value_or("(missing)"), "k");
  }
  // "sub" was refused and remains; the link adds one if it is still there.
  EXPECT_EQ(SortedNames(*held).size(), files::IsLink(dir + "/link") ? 2u : 1u);
}
