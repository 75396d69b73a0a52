#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "platform/common/wildcard.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/syserror.h"
#include "platform/tests/folder_link.h"
#include "tests/support/testsupport.h"

namespace files = platform::files;

TEST(Wildcard, MatchesAsFindFirstFileDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.*", "readme", true},
      {"*.*", "a.b.c", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*.*", ".hidden", true},
      {"RKWeb*.*", "RKWeb", true},
      {"RKWeb*.*", "rkweb-1.log", true},
      {"RKWeb*.*", "XRKWeb.log", false},
      {"*.txt", "a.TXT", true},
      {"*.txt", "a.txt.bak", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"*", "", true},
      {"abc", "abd", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
  }
}

TEST(Files, ListGivesEntryNamesByPattern) {
  qxtest::TempDir dir;
  dir.Write("RKWeb1.log", "1");
  dir.Write("other.txt", "2");
  dir.Write(".dot", "3");
  dir.Write("sub/inner", "4");
  auto all = files::List(dir.Path() + "\\*.*");
  ASSERT_TRUE(all.has_value());
  std::sort(all->begin(), all->end());
  EXPECT_EQ(*all, (std::vector<std::string>{".", "..", ".dot", "RKWeb1.log", "other.txt", "sub"}));
  EXPECT_EQ(files::List(dir.Path() + "/RKWeb*.*"), std::vector<std::string>{"RKWeb1.log"});
  EXPECT_EQ(files::List(dir.Path() + "/nothing*.*"), std::vector<std::string>{});
  EXPECT_EQ(files::List(dir.Path() + "/missing\\*.*"), std::nullopt);
}

TEST(Files, DeleteRemoveAndCreate) {
  qxtest::TempDir dir;
  const std::string file = dir.Write("sub/file", "x");
  const std::string sub = dir.Path() + "/sub";
  EXPECT_EQ(files::DeleteFile(sub), platform::kErrorAccessDenied);  // a folder is no file
  EXPECT_NE(files::RemoveDirectory(sub), 0u);                       // not empty
  EXPECT_EQ(files::DeleteFile(file), 0u);
  EXPECT_EQ(files::DeleteFile(file), platform::kErrorFileNotFound);
  EXPECT_EQ(files::RemoveDirectory(sub), 0u);
  EXPECT_FALSE(files::IsDirectory(sub));
  EXPECT_EQ(files::CreateDirectories(dir.Path() + "\\a\\b/c"), 0u);
  EXPECT_TRUE(files::IsDirectory(dir.Path() + "/a/b/c"));
  EXPECT_FALSE(files::IsRegularFile(dir.Path() + "/a/b/c"));
}

TEST(Files, AtomicWriteAndLockedUpdate) {
  qxtest::TempDir dir;
  const std::string path = dir.Path() + "/state.txt";
  EXPECT_EQ(files::ReadAll(path), std::nullopt);
  ASSERT_TRUE(files::WriteAtomically(path, "one\n"));
  EXPECT_EQ(files::ReadAll(path), "one\n");
  ASSERT_TRUE(files::UpdateLocked(path, [](const std::optional<std::string>& old) {
    return std::optional<std::string>(old.value_or("") + "two\n");
  }));
  EXPECT_EQ(files::ReadAll(path), "one\ntwo\n");
  ASSERT_TRUE(files::UpdateLocked(path, [](const std::optional<std::string>&) { return std::nullopt; }));
  EXPECT_EQ(files::ReadAll(path), "one\ntwo\n");
  // Text mode reads back as a text-mode read would see it.
  ASSERT_TRUE(files::WriteAtomically(path, "a\nb\n", true));
  auto file = files::Open(path, "rt");
  ASSERT_TRUE(file);
  char line[16] = {};
  ASSERT_NE(std::fgets(line, sizeof line, file.get()), nullptr);
  EXPECT_STREQ(line, "a\n");
}

// The list of deletions for the restart names each path once, however often
// it is asked for: Windows itself would add it again at every call. A rename
// of a path that waits there is no deletion of it.
struct RestartListCase {
  const char* name;
  std::vector<std::vector<std::string>> calls;        // entry names, one list per call
  std::vector<std::pair<std::string, int>> expected;  // entry name, times listed for deletion
  friend void PrintTo(const RestartListCase& c, std::ostream* os) { *os << c.name; }
};

class DeleteOnRestartTest : public ::testing::TestWithParam<RestartListCase> {
 protected:
  static constexpr const char* kKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  static constexpr const char* kValue = "PendingFileRenameOperations";

  std::string PathOf(const std::string& name) const { return dir_.Path() + "\\" + name; }

  // How often the list asks to delete a path ending in the entry's name
  // within this test's folder (a source with an empty target).
  int TimesListed(const std::string& name) const {
    const auto operations = platform::registry::ReadMultiString(kKey, kValue, platform::registry::View::Native)
                                .value_or(std::vector<std::string>{});
    const std::string tail = "\\" + name;
    int times = 0;
    for (size_t i = 0; i + 1 < operations.size(); i += 2) {
      const std::string& source = operations[i];
      const bool inFolder = source.find(LeafOf(dir_.Path())) != std::string::npos;
      const bool endsWithName =
          source.size() > tail.size() && source.compare(source.size() - tail.size(), tail.size(), tail) == 0;
      if (inFolder && endsWithName && operations[i + 1].empty()) ++times;
    }
    return times;
  }

  static std::string LeafOf(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

  qxtest::TempDir system_;
  qxtest::ScopedEnv root_{"QX_SYSTEM_ROOT", system_.Path()};
  qxtest::TempDir dir_;
};

TEST_P(DeleteOnRestartTest, EachPathIsListedOnce) {
  const RestartListCase& c = GetParam();
  for (const char* name : {"a", "b", "renamed"}) dir_.Write(name, "x");
  // A rename waiting for the restart, as an installer may have left one.
  auto operations = platform::registry::ReadMultiString(kKey, kValue, platform::registry::View::Native)
                        .value_or(std::vector<std::string>{});
  operations.push_back("\\??\\" + PathOf("renamed"));
  operations.push_back("\\??\\" + PathOf("elsewhere"));
  ASSERT_EQ(platform::registry::CreateKey(kKey, platform::registry::View::Native), 0u);
  ASSERT_EQ(platform::registry::WriteMultiString(kKey, kValue, operations, platform::registry::View::Native), 0u);

  for (const auto& call : c.calls) {
    if (call.size() == 1) {
      EXPECT_EQ(files::DeleteOnRestart(PathOf(call.front())), 0u);
      continue;
    }
    std::vector<std::string> paths;
    for (const std::string& name : call) paths.push_back(PathOf(name));
    EXPECT_EQ(files::DeleteOnRestart(paths), 0u);
  }
  for (const auto& [name, times] : c.expected) EXPECT_EQ(TimesListed(name), times) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, DeleteOnRestartTest,
    ::testing::Values(RestartListCase{"TwiceInOneCall", {{"a", "b", "a"}}, {{"a", 1}, {"b", 1}}},
                      RestartListCase{"AgainInALaterCall", {{"a", "b"}, {"b", "a"}, {"a"}}, {{"a", 1}, {"b", 1}}},
                      RestartListCase{"SinglyThenInAList", {{"a"}, {"a"}, {"b", "a"}}, {{"a", 1}, {"b", 1}}},
                      RestartListCase{
                          "ARenameIsNoDeletion", {{"renamed"}, {"renamed", "a"}}, {{"renamed", 1}, {"a", 1}}}),
    [](const ::testing::TestParamInfo<RestartListCase>& info) { return std::string(info.param.name); });

// A writer killed while it replaces a file leaves its temporary file beside
// it. The next write of that file removes it, on every system; a link of
// such a name leads nowhere: what it leads to stays whole.
class KilledWriterTest : public ::testing::TestWithParam<bool> {
 protected:
  // The entries beside the target whose names begin with its name and ".tmp".
  std::vector<std::string> Temporaries() const {
    return files::List(dir_.Path() + "/" + kName + ".tmp*").value_or(std::vector<std::string>{});
  }

  // Starts a writer and kills it while a temporary file lies beside the
  // target; the names left, or none when no kill caught one in a few tries.
  std::vector<std::string> KillAWriterMidway() const {
    const std::string line =
        "\"" + qxtest::BinDir() + "/qx-file-writer\" \"" + Target() + "\" 4000000" + (GetParam() ? " secret" : "");
    for (int attempt = 0; attempt < 20; ++attempt) {
      auto writer = platform::process::Process::Start(line);
      if (!writer) return {};
      // Waits on the writer itself between looks, boundedly.
      for (int look = 0; look < 1000 && Temporaries().empty(); ++look) {
        if (writer->Wait(std::chrono::milliseconds(10)) != platform::process::WaitResult::Running) return {};
      }
      writer->Terminate();
      writer->Wait(std::chrono::seconds(30));
      if (const auto left = Temporaries(); !left.empty()) return left;
    }
    return {};
  }

  std::string Target() const { return dir_.Path() + "/" + kName; }

  static constexpr const char* kName = "sendrald.conf";
  qxtest::TempDir dir_;
};

TEST_P(KilledWriterTest, TheNextWriteLeavesNoTemporaryFile) {
  const bool secret = GetParam();
  const std::vector<std::string> left = KillAWriterMidway();
  ASSERT_FALSE(left.empty()) << "no kill left a temporary file";
  // A folder link named as one more temporary file of the killed writer.
  const std::string precious = dir_.Write("precious/keep", "k");
  platform::testonly::FolderLinks links;
  const std::string lookAlike = dir_.Path() + "/" + left.front() + "1";
  const bool linked = links.Make(dir_.Path() + "/precious", lookAlike);

  ASSERT_TRUE(secret ? files::WriteSecretAtomically(Target(), "fresh\n") : files::WriteAtomically(Target(), "fresh\n"));

  std::vector<std::string> remaining = Temporaries();
  if (linked) remaining.erase(std::remove(remaining.begin(), remaining.end(), left.front() + "1"), remaining.end());
  EXPECT_EQ(remaining, std::vector<std::string>{});
  EXPECT_EQ(files::ReadAll(Target()), "fresh\n");
  EXPECT_EQ(files::ReadAll(precious), "k");
}

INSTANTIATE_TEST_SUITE_P(Writes, KilledWriterTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Secret" : "Plain");
                         });

TEST(Files, SelfDirectoryHoldsTheRunningProgram) { EXPECT_TRUE(files::IsDirectory(files::SelfDirectory())); }

// A reader that holds the file open without delete sharing (as the C
// runtime's fopen does on Windows) cannot stop the write: the replace is
// tried again, then the file is rewritten in place.
TEST(Files, AtomicWriteSucceedsWhileAReaderHoldsTheFileOpen) {
  qxtest::TempDir dir;
  int pauses = 0;
  files::SetReplaceRetry({3, std::chrono::milliseconds(50), [&](std::chrono::milliseconds) { ++pauses; }});
  for (const std::string& old : {std::string("old content that is longer than the new\n"), std::string("x\n")}) {
    const std::string path = dir.Write("held.conf", old);
    {
      files::unique_file reader = files::Open(path, "rb");
      ASSERT_TRUE(reader);
      EXPECT_TRUE(files::WriteAtomically(path, "new\n"));
    }
    EXPECT_EQ(files::ReadAll(path), "new\n");
  }
  files::SetReplaceRetry({});
  EXPECT_LE(pauses, 6);
}

// A reader that opened the file before keeps reading through its handle,
// whatever protection the file is given later: a secret must never be
// written where that handle can read it. Where the old file cannot be
// replaced under the reader (Windows), the write fails instead.
TEST(Files, ASecretNeverReachesAReaderOfTheOldFile) {
  qxtest::TempDir dir;
  files::SetReplaceRetry({2, std::chrono::milliseconds(50), [](std::chrono::milliseconds) {}});
  const std::string path = dir.Write("held.conf", "old\n");
  {
    files::unique_file reader = files::Open(path, "rb");
    ASSERT_TRUE(reader);
    const bool written = files::WriteSecretAtomically(path, "secret\n");
    std::rewind(reader.get());
    char line[16] = {};
    ASSERT_NE(std::fgets(line, sizeof line, reader.get()), nullptr);
    EXPECT_STREQ(line, "old\n") << "the reader's handle shows the secret";
    EXPECT_EQ(files::ReadAll(path), written ? "secret\n" : "old\n");
  }
  files::SetReplaceRetry({});
  const auto names = files::List(dir.Path() + "/*");
  ASSERT_TRUE(names.has_value());
  for (const auto& name : *names) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name << " left behind";
}

// Names outside every ANSI code page are carried exactly: files made under
// them are found under them, and never under a look-alike.
TEST(Files, NonAsciiNamesAreCarriedExactly) {
  qxtest::TempDir dir;
  const std::string folder = dir.Path() + "/wc \xCE\xA9 \xC3\xA4";
  ASSERT_EQ(files::CreateDirectories(folder), 0u);
  ASSERT_TRUE(files::WriteAtomically(folder + "/f\xCE\xA9.txt", "x"));
  EXPECT_EQ(files::ReadAll(folder + "/f\xCE\xA9.txt"), "x");
  EXPECT_FALSE(files::IsDirectory(dir.Path() + "/wc O a"));
  EXPECT_EQ(files::List(folder + "/*.txt"), std::vector<std::string>{"f\xCE\xA9.txt"});
  EXPECT_EQ(files::DeleteFile(folder + "/f\xCE\xA9.txt"), 0u);
  EXPECT_EQ(files::RemoveDirectory(folder), 0u);
}
