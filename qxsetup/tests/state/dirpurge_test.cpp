#include "qxsetup/dirpurge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <thread>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/tests/folder_link.h"
#include "platform/tests/hostile_user.h"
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
  const auto pending = platform::registry::ReadMultiString(kSessionManager, kPending, platform::registry::View::Native);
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

TEST_F(DirPurgeTest, SubfoldersStayAndAreScheduledForRestart) {
  const std::string dir = work_.Path() + "/jct";
  work_.Write("jct/junction1/a", "a");
  work_.Write("jct/junction1/b", "b");
  work_.Write("jct/junction2/c", "c");
  work_.Write("jct/plain", "p");
  DirPurge(dir.c_str());
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"junction1", "junction2"}));
  EXPECT_EQ(Entries(dir + "/junction1"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(ScheduledForRestart("jct\\junction1"));
  EXPECT_TRUE(ScheduledForRestart("jct\\junction2"));
  EXPECT_FALSE(ScheduledForRestart("jct\\plain"));
}

// Each scheduling rewrites the whole list of pending deletions (the whole
// hive on Linux), so a purge schedules what it leaves all at once.
TEST_F(DirPurgeTest, WhatIsLeftIsScheduledOncePerPurge) {
  const std::string dir = work_.Path() + "/jct";
  for (const char* sub : {"one", "two", "three"}) work_.Write(std::string("jct/") + sub + "/file", "f");
  work_.Write("jct/plain", "p");
  std::vector<std::vector<std::string>> schedulings;
  const RestartScheduler record = [&](const std::vector<std::string>& paths) { schedulings.push_back(paths); };

  DirPurge(dir.c_str(), record);
  ASSERT_EQ(schedulings.size(), 1u);
  std::vector<std::string> scheduled = schedulings.front();
  std::sort(scheduled.begin(), scheduled.end());
  EXPECT_EQ(scheduled, (std::vector<std::string>{dir + "\\one", dir + "\\three", dir + "\\two"}));

  const std::string marker = work_.Path() + "/.configuredir";
  work_.Write(".configuredir/only-files", "f");
  DirPurge(marker.c_str(), record);
  EXPECT_EQ(schedulings.size(), 1u) << "nothing left, nothing scheduled";
}

// Another process may delete entries while the purge runs. An entry that
// is gone by the time the purge reaches it needs nothing at the restart:
// scheduling it would delete, by its path, whatever bears the name then.
TEST_F(DirPurgeTest, AnEntryGoneMeanwhileIsNotScheduled) {
  constexpr int kTrials = 20;
  constexpr int kEntries = 400;
  for (int trial = 0; trial < kTrials && !HasFailure(); ++trial) {
    const std::string name = "jct" + std::to_string(trial);
    std::vector<std::string> paths;
    for (int i = 0; i < kEntries; ++i) paths.push_back(work_.Write(name + "/e" + std::to_string(i), "x"));
    std::vector<std::string> scheduled;
    std::atomic<bool> go{false};
    std::thread other([&] {
      while (!go) std::this_thread::yield();
      for (auto path = paths.rbegin(); path != paths.rend(); ++path) files::DeleteFile(*path);
    });
    go = true;
    DirPurge((work_.Path() + "/" + name).c_str(), [&](const std::vector<std::string>& left) {
      scheduled.insert(scheduled.end(), left.begin(), left.end());
    });
    other.join();
    EXPECT_EQ(scheduled, std::vector<std::string>{}) << "trial " << trial;
  }
}

// Linux lets a name hold a backslash, which the paths the programs build
// take for a separator: such an entry must not lead the purge out of its
// folder.
TEST_F(DirPurgeTest, NameHoldingASeparatorIsLeftAlone) {
  const std::string victim = work_.Write("victim/important", "v");
  work_.Write("www/jct/plain", "p");
  const std::string jct = work_.Path() + "/www/jct";
  const std::string planted = "..\\..\\victim\\important";
  if (!platform::testonly::PlantFileNamed(jct, planted)) GTEST_SKIP() << "no name holds a backslash here";

  DirPurge(jct.c_str());

  EXPECT_EQ(files::ReadAll(victim).value_or("(missing)"), "v");
  EXPECT_EQ(Entries(jct), std::vector<std::string>{planted});
  EXPECT_FALSE(ScheduledForRestart(planted));
}

// Another user swaps the folder for a link to a folder of the same entries
// again and again while it is purged: the purge holds the folder it opened
// and deletes nothing anywhere else.
TEST_F(DirPurgeTest, FolderSwappedForALinkMeanwhileLeadsNowhereElse) {
  constexpr int kTrials = 30;
  constexpr int kEntries = 100;
  const std::string victim = work_.Path() + "/victim";
  auto entryName = [](int i) { return "entry" + std::to_string(i); };
  for (int i = 0; i < kEntries; ++i) work_.Write("victim/" + entryName(i), "v");
  platform::testonly::FolderLinks links;
  int purged = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    const std::string name = "jct" + std::to_string(trial);
    for (int i = 0; i < kEntries; ++i) work_.Write(name + "/" + entryName(i), "j");
    const std::string jct = work_.Path() + "/" + name;
    const std::string link = jct + ".swap";
    if (!links.Make(victim, link)) GTEST_SKIP() << "no links to folders here";
    platform::testonly::FolderSwapper swapper(jct, link);
    if (!swapper.Start()) GTEST_SKIP() << "no atomic exchange of names here";
    DirPurge(jct.c_str());
    swapper.Stop();
    ASSERT_EQ(Entries(victim).size(), static_cast<size_t>(kEntries)) << "trial " << trial;
    if (!files::IsLink(jct) && files::IsDirectory(jct) && Entries(jct).empty()) ++purged;
  }
  // Where it found the folder in its place, the purge emptied it.
  EXPECT_GT(purged, 0) << "the purge never reached its folder";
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

// What a restart has to delete stays in the list until the restart: a purge
// of the same folder again (every deconfiguration and removal purges it)
// must not list it once more, or the list, and with it the hive, grows with
// every cycle.
struct UndeletableCase {
  const char* name;
  std::vector<std::string> files;  // below the purged folder; a folder is made for each parent
  friend void PrintTo(const UndeletableCase& c, std::ostream* os) { *os << c.name; }
};

class DirPurgeRepeatedTest : public DirPurgeTest, public ::testing::WithParamInterface<UndeletableCase> {};

TEST_P(DirPurgeRepeatedTest, RepeatedPurgesLeaveTheListAsTheFirstLeftIt) {
  const UndeletableCase& c = GetParam();
  const std::string dir = work_.Path() + "/jct";
  ASSERT_EQ(files::CreateDirectories(dir), 0u);
  for (const std::string& file : c.files) work_.Write("jct/" + file, "x");
  const std::string hive = system_.Path() + "/registry.reg";  // the emulated hive, where there is one

  DirPurge(dir.c_str());
  const auto listed = platform::registry::ReadMultiString(kSessionManager, kPending, platform::registry::View::Native);
  const auto hiveText = files::ReadAll(hive);
  ASSERT_TRUE(listed.has_value()) << "nothing was scheduled";
  for (int again = 2; again <= 4; ++again) {
    DirPurge(dir.c_str());
    EXPECT_EQ(platform::registry::ReadMultiString(kSessionManager, kPending, platform::registry::View::Native), listed)
        << "purge " << again;
    EXPECT_EQ(files::ReadAll(hive), hiveText) << "purge " << again;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DirPurgeRepeatedTest,
    ::testing::Values(UndeletableCase{"SubfolderWithFiles", {"junction1/a", "junction1/b", "plain"}},
                      UndeletableCase{"NestedSubfolders", {"outer/inner/deep/file"}},
                      UndeletableCase{"ManySubfolders", {"j1/f", "j2/f", "j3/f", "j4/f", "j5/f", "j6/f", "j7/f"}},
                      UndeletableCase{"DotNamedSubfolder", {".hidden/f", "plain.conf"}}),
    [](const ::testing::TestParamInfo<UndeletableCase>& info) { return std::string(info.param.name); });
