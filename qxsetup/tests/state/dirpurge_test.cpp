#include "qxsetup/dirpurge.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/tests/folder_link.h"
#include "tests/support/testsupport.h"

namespace files = platform::files;

namespace {

constexpr const char* kSessionManager = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const char* kPending = "PendingFileRenameOperations";

std::vector<std::string> Entries(const std::string& dir) {
  auto names = files::List(dir + "/*.*").value_or(std::vector<std::string>{});
  names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return n == "." || n == ".."; }),
              names.end());
  std::sort(names.begin(), names.end());
  return names;
}

// True when the path (as DirPurge formed it) is listed for deletion at
// restart: an entry ending with it, followed by an empty target.
bool ScheduledForRestart(const std::string& tail) {
  const auto pending = platform::registry::ReadMultiString(kSessionManager, kPending);
  if (!pending) return false;
  for (size_t i = 0; i + 1 < pending->size(); i += 2) {
    const std::string& source = (*pending)[i];
    if (source.size() >= tail.size() && source.compare(source.size() - tail.size(), tail.size(), tail) == 0 &&
        (*pending)[i + 1].empty()) {
      return true;
    }
  }
  return false;
}

class DirPurgeTest : public ::testing::Test {
 protected:
  qxtest::TempDir system_;
  qxtest::ScopedEnv root_{"QX_SYSTEM_ROOT", system_.Path()};
  qxtest::TempDir work_;
};

}  // namespace

TEST_F(DirPurgeTest, MissingOrEmptyFolderStaysAsItIs) {
  const std::string missing = work_.Path() + "/missing";
  DirPurge(missing.c_str());
  EXPECT_FALSE(files::IsDirectory(missing));
  const std::string empty = work_.Path() + "/empty";
  ASSERT_EQ(files::CreateDirectories(empty), 0u);
  DirPurge(empty.c_str());
  EXPECT_TRUE(files::IsDirectory(empty));
  EXPECT_TRUE(Entries(empty).empty());
}

TEST_F(DirPurgeTest, FilesAndDotFilesAreDeletedTheFolderStays) {
  const std::string dir = work_.Path() + "/.configuredir";
  for (const char* name : {"one", "two.conf", "three.db", ".hidden"})
    work_.Write(std::string(".configuredir/") + name, "x");
  DirPurge(dir.c_str());
  EXPECT_TRUE(files::IsDirectory(dir));
  EXPECT_TRUE(Entries(dir).empty());
}

TEST_F(DirPurgeTest, SubfolderStaysAndIsScheduledForRestart) {
  const std::string dir = work_.Path() + "/jct";
  work_.Write("jct/junction1/a", "a");
  work_.Write("jct/junction1/b", "b");
  work_.Write("jct/plain", "p");
  DirPurge(dir.c_str());
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"junction1"});
  EXPECT_EQ(Entries(dir + "/junction1"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(ScheduledForRestart("jct\\junction1"));
  EXPECT_FALSE(ScheduledForRestart("jct\\plain"));
}

// A link, among the entries or as the folder itself, goes itself; what it
// leads to stays whole. Where the system cannot delete a link to a folder
// (Wine refuses to remove one whose target holds files), the entry's link
// waits for the restart and the folder link stays; neither is ever followed.
TEST_F(DirPurgeTest, LinksAreDeletedThemselvesNeverFollowed) {
  const std::string precious = work_.Path() + "/precious";
  work_.Write("precious/keep", "k");
  work_.Write("jct/plain", "p");
  const std::string jct = work_.Path() + "/jct";
  const std::string link = jct + "/link";
  const std::string marker = work_.Path() + "/.configuredir";
  const std::string probe = work_.Path() + "/probe";
  platform::testonly::FolderLinks links;
  for (const std::string& made : {link, marker, probe}) {
    if (!links.Make(precious, made)) GTEST_SKIP() << "no links to folders here";
    ASSERT_TRUE(files::IsLink(made)) << made;
  }
  const bool linksCanGo = files::DeleteLink(probe) == 0;

  DirPurge(jct.c_str());
  DirPurge(marker.c_str());

  EXPECT_EQ(Entries(precious), std::vector<std::string>{"keep"});
  EXPECT_EQ(files::ReadAll(precious + "/keep").value_or("(missing)"), "k");
  EXPECT_FALSE(files::IsRegularFile(jct + "/plain"));
  if (linksCanGo) {
    EXPECT_TRUE(Entries(jct).empty());
    EXPECT_FALSE(files::IsLink(marker));
    EXPECT_FALSE(files::IsDirectory(marker));
    EXPECT_FALSE(ScheduledForRestart("jct\\link"));
  } else {
    EXPECT_TRUE(files::IsLink(link));
    EXPECT_TRUE(ScheduledForRestart("jct\\link"));
    EXPECT_TRUE(files::IsLink(marker));
  }
}
