/*
 * Checks the stanza reader end to end: a test writes text into a temporary directory, opens it
 * through stanza_open and compares the handle's current stanza, entry, value and error text after
 * moves and searches. Opening already reads the first stanza and its first entry, so a test starts
 * from a positioned handle or from a failure met on the way there. A parameterised table covers
 * single lookups, while separate tests cover sequences of calls, where the position left by one
 * call decides what the next one finds. Return values alone are not enough to judge a move, since
 * reaching the end also returns 1.
 */
#include "QXCore/stanza.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/testsupport.h"

namespace {

using qxtest::TempDir;

// Opens `content` as a stanza file read-only; the handle is checked by the
// caller.
unique_stanza OpenText(const TempDir& dir, const std::string& content, int* status = nullptr) {
  // Starts at a value that is no status code and takes the result for callers that passed no
  // pointer.
  int ignored = -1;
  return unique_stanza(
      stanza_open(dir.Write("file.conf", content).c_str(), STANZA_MODE_READ, status != nullptr ? status : &ignored));
}

// The state after a failure or after the last stanza. A stanza without entries does not pass this
// check, because its name stays current.
void ExpectNothingCurrent(const stanza_file& handle) {
  EXPECT_FALSE(handle.stanza_name.has_value());
  EXPECT_FALSE(handle.entry_name.has_value());
  EXPECT_FALSE(handle.entry_value.has_value());
}

// --- Lookups over whole files -------------------------------------------

const char kLayoutFile[] =
    "# only a comment before the first stanza\n"
    "orphan = before any header\n"
    "\n"
    "[rkrte]\n"
    "  user-reg-type   =   ldap  server   # the registry kind\n"
    "empty-value =\n"
    "comment-only =   # nothing but a comment\n"
    "\t name with blanks\t= x\n"
    "name#hash = y\n"
    "k=v=w\n"
    "[ spaced ]\n"
    "a = 1\n"
    "[dup]\n"
    "first = 1\n"
    "[dup]\n"
    "second = 2\n"
    "[Caps] anything after the bracket\n"
    "k = v\n"
    "[]\n"
    "nameless = e\n";

// Malformed lines are errors only where the reader takes them as entries.
const char kMalformedFile[] =
    "[first]\n"
    "good = 1\n"
    "no separator here\n"
    "=starts with equals\n"
    "[third]\n"
    "k = 3\n"
    "[second]\n"
    "no separator first\n"
    "[fourth]\n"
    "k = 4\n";

// Leading blanks are skipped before the line is parsed, so "=" counts as its first character and
// the entry has no name. The error sits under the first header, so opening fails on it, and a
// search for [after] rescans from the top and stops at the same line.
const char kStartsWithEqualsFile[] =
    "[eq]\n"
    "  = value\n"
    "[after]\n"
    "k = 1\n";

// Reading the entries of [a] stops at any line starting with "[" without parsing it, so a missing
// entry there is a plain miss. Only a move to the next stanza parses "[broken" and fails, which
// puts [b] out of reach.
const char kOpenBracketFile[] =
    "[a]\n"
    "k = 1\n"
    "[broken\n"
    "[b]\n"
    "k = 2\n";

// One stanza_get call on a freshly opened file and the state it must leave behind.
struct LookupCase {
  const char* file;
  const char* stanza;
  const char* entry;
  // The expected return value of stanza_get, 1 or 0.
  int found;
  // With found 1, nullopt means the entry exists but has no value; with found 0 it is not
  // compared.
  std::optional<std::string> value;
  int errorStatus;  // 0: no error text expected
};

// GoogleTest finds this by argument-dependent lookup and uses it to name a failing case, so it has
// to stay in the namespace of LookupCase.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << "[" << c.stanza << "] " << c.entry; }

class StanzaLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(StanzaLookup, FindsFirstOccurrenceWithTrimmedValue) {
  const LookupCase& c = GetParam();
  TempDir dir;
  int status = -1;
  // The status must be 0 even for files whose first entry is malformed, because it reports on
  // opening the file and not on its format.
  unique_stanza handle = OpenText(dir, c.file, &status);
  ASSERT_TRUE(handle);
  EXPECT_EQ(status, STANZA_OK);

  EXPECT_EQ(stanza_get(handle.get(), c.stanza, c.entry), c.found);
  if (c.found == 1) {
    EXPECT_EQ(handle->stanza_name, c.stanza);
    EXPECT_EQ(handle->entry_name, c.entry);
    EXPECT_EQ(handle->entry_value, c.value);
  }
  // Each search clears the error text as it begins, so what is seen here comes from stanza_get and
  // not from the opening.
  if (c.errorStatus == 0) {
    EXPECT_EQ(handle->error_text, nullptr);
  } else {
    EXPECT_STREQ(handle->error_text, stanza_error_text(c.errorStatus));
    ExpectNothingCurrent(*handle);
  }
}

// In "k=v=w" the first "=" separates, and "#" cuts only the value, so "name#hash" is a whole name.
// "second" is missed because the search stops at the first [dup], whose entries end at the next
// header. In kMalformedFile, [third] is found because lines are skipped unparsed while a header is
// sought. [fourth] is not, because stepping onto [second] also reads its first entry, and that
// line has no separator.
INSTANTIATE_TEST_SUITE_P(
    Cases, StanzaLookup,
    testing::Values(
        LookupCase{kLayoutFile, "rkrte", "user-reg-type", 1, "ldap  server", 0},
        LookupCase{kLayoutFile, "rkrte", "empty-value", 1, std::nullopt, 0},
        LookupCase{kLayoutFile, "rkrte", "comment-only", 1, std::nullopt, 0},
        LookupCase{kLayoutFile, "rkrte", "name with blanks", 1, "x", 0},
        LookupCase{kLayoutFile, "rkrte", "name#hash", 1, "y", 0}, LookupCase{kLayoutFile, "rkrte", "k", 1, "v=w", 0},
        LookupCase{kLayoutFile, "rkrte", "USER-REG-TYPE", 0, std::nullopt, 0},
        LookupCase{kLayoutFile, "rkrte", "orphan", 0, std::nullopt, 0},
        LookupCase{kLayoutFile, "", "orphan", 0, std::nullopt, 0},
        LookupCase{kLayoutFile, "spaced", "a", 0, std::nullopt, 0}, LookupCase{kLayoutFile, " spaced ", "a", 1, "1", 0},
        LookupCase{kLayoutFile, "dup", "first", 1, "1", 0},
        LookupCase{kLayoutFile, "dup", "second", 0, std::nullopt, 0},
        LookupCase{kLayoutFile, "caps", "k", 0, std::nullopt, 0}, LookupCase{kLayoutFile, "Caps", "k", 1, "v", 0},
        LookupCase{kLayoutFile, "", "nameless", 1, "e", 0}, LookupCase{kLayoutFile, "missing", "k", 0, std::nullopt, 0},
        LookupCase{kMalformedFile, "first", "good", 1, "1", 0},
        LookupCase{kMalformedFile, "first", "other", 0, std::nullopt, STANZA_NO_SEPARATOR},
        LookupCase{kMalformedFile, "third", "k", 1, "3", 0},
        LookupCase{kMalformedFile, "second", "k", 0, std::nullopt, STANZA_NO_SEPARATOR},
        LookupCase{kMalformedFile, "fourth", "k", 0, std::nullopt, STANZA_NO_SEPARATOR},
        LookupCase{kStartsWithEqualsFile, "after", "k", 0, std::nullopt, STANZA_NO_SEPARATOR},
        LookupCase{kOpenBracketFile, "a", "k", 1, "1", 0},
        LookupCase{kOpenBracketFile, "a", "missing", 0, std::nullopt, 0},
        LookupCase{kOpenBracketFile, "b", "k", 0, std::nullopt, STANZA_NO_BRACKET}));

TEST(Stanza, OnlyCommentsAndBlanksGiveNoStanza) {
  TempDir dir;
  int status = -1;
  // The last line holds only a tab, which counts as blank once its line end is removed.
  unique_stanza handle = OpenText(dir, "# one\n\n   # two\n\t\n", &status);
  ASSERT_TRUE(handle);
  EXPECT_EQ(status, STANZA_OK);
  ExpectNothingCurrent(*handle);
  // The rescan reaches the end without a header, which is a miss and not an error.
  EXPECT_EQ(stanza_get(handle.get(), "rkrte", "user-reg-type"), 0);
  EXPECT_EQ(handle->error_text, nullptr);
}

TEST(Stanza, FormatErrorUnderFirstHeaderStillGivesHandle) {
  TempDir dir;
  int status = -1;
  // The header itself is valid and is taken as current first; the failure on the next line then
  // clears it again.
  unique_stanza handle = OpenText(dir, "[s]\nbroken\n", &status);
  ASSERT_TRUE(handle);
  EXPECT_EQ(status, STANZA_OK);
  EXPECT_STREQ(handle->error_text, stanza_error_text(STANZA_NO_SEPARATOR));
  ExpectNothingCurrent(*handle);
}

// --- Line ends and long lines --------------------------------------------

std::string WithLineEnds(const std::vector<std::string>& lines, const std::string& end, bool lastEnded) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    // With lastEnded false, {"a", "b"} and "\n" give "a\nb", so the file stops right after its
    // last character.
    if (i + 1 < lines.size() || lastEnded) text += end;
  }
  return text;
}

// The reader strips "\n" and then a "\r" before it. A last line without a line end must lose
// nothing, so "last" has to keep its final "t".
TEST(Stanza, LineEndsReadAlikeAndLastLineKeepsItsCharacters) {
  const std::vector<std::string> lines = {"[s]", "a = first", "[t]", "b = last"};
  for (const char* end : {"\n", "\r\n"}) {
    for (bool lastEnded : {true, false}) {
      SCOPED_TRACE(testing::Message() << "CR LF: " << (end[0] == '\r') << ", last line ended: " << lastEnded);
      TempDir dir;
      unique_stanza handle = OpenText(dir, WithLineEnds(lines, end, lastEnded));
      ASSERT_TRUE(handle);
      ASSERT_EQ(stanza_get(handle.get(), "s", "a"), 1);
      EXPECT_EQ(handle->entry_value, "first");
      ASSERT_EQ(stanza_get(handle.get(), "t", "b"), 1);
      EXPECT_EQ(handle->entry_value, "last");
    }
  }
}

TEST(Stanza, HeaderOnLastLineWithoutLineEnd) {
  TempDir dir;
  // The end of the file comes while the first entry of [last] is sought. Since the header was
  // already read, the stanza stays current and only the entry is empty, so the search still
  // succeeds.
  unique_stanza handle = OpenText(dir, "[first]\n[last]");
  ASSERT_TRUE(handle);
  EXPECT_EQ(stanza_find(handle.get(), "last"), 1);
  EXPECT_FALSE(handle->entry_name.has_value());
}

// The 4096-byte buffer leaves room for 4095 characters and the terminator. The line has 5004
// characters, so the first piece carries "k = " and 4091 x's, and the second the remaining 909.
TEST(Stanza, LongLineIsReadInPiecesOf4095Bytes) {
  TempDir dir;
  const std::string prefix = "k = ";
  unique_stanza handle = OpenText(dir, "[s]\n" + prefix + std::string(5000, 'x') + "\n");
  ASSERT_TRUE(handle);
  ASSERT_EQ(stanza_get(handle.get(), "s", "k"), 1);
  EXPECT_EQ(handle->entry_value, std::string(4095 - prefix.size(), 'x'));
  // The rest of the physical line is a line of its own, without "=".
  EXPECT_EQ(stanza_entry_next(handle.get()), 0);
  EXPECT_STREQ(handle->error_text, stanza_error_text(STANZA_NO_SEPARATOR));
}

// --- Walking stanzas and entries -----------------------------------------

TEST(Stanza, WalkEndsEachStanzaBeforeTheNextHeader) {
  TempDir dir;
  unique_stanza handle = OpenText(dir,
                                  "[one]\n"
                                  "a = 1\n"
                                  "# between\n"
                                  "b = 2\n"
                                  "\n"
                                  "[empty]\n"
                                  "[two]\n"
                                  "c = 3\n");
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->stanza_name, "one");
  EXPECT_EQ(handle->entry_name, "a");

  EXPECT_EQ(stanza_entry_next(handle.get()), 1);
  EXPECT_EQ(handle->entry_name, "b");
  // The reader meets [empty], seeks back to where this read began and returns 1 without an entry.
  // A caller walking entries must therefore test entry_name and not the return value.
  EXPECT_EQ(stanza_entry_next(handle.get()), 1);
  EXPECT_EQ(handle->stanza_name, "one");
  EXPECT_FALSE(handle->entry_name.has_value());

  // This works only because the header was left unread by the entry walk; otherwise [empty] would
  // be passed over.
  EXPECT_EQ(stanza_next(handle.get()), 1);
  EXPECT_EQ(handle->stanza_name, "empty");
  EXPECT_FALSE(handle->entry_name.has_value());

  EXPECT_EQ(stanza_next(handle.get()), 1);
  EXPECT_EQ(handle->stanza_name, "two");
  EXPECT_EQ(handle->entry_name, "c");
  EXPECT_EQ(handle->entry_value, "3");

  // Goes back to body_position, the offset just after the [two] header, and reads the same entry
  // again.
  stanza_entry_first(handle.get());
  EXPECT_EQ(handle->entry_name, "c");

  // Moving past the last stanza also returns 1 and sets no error; the empty stanza_name is the
  // sign of the end.
  EXPECT_EQ(stanza_next(handle.get()), 1);
  ExpectNothingCurrent(*handle);
  EXPECT_EQ(handle->error_text, nullptr);

  stanza_first(handle.get());
  EXPECT_EQ(handle->stanza_name, "one");
  EXPECT_EQ(handle->entry_name, "a");
}

TEST(Stanza, SearchesKeepTheCurrentPositionWhenItMatches) {
  TempDir dir;
  unique_stanza handle = OpenText(dir, "[s]\nk = 1\n[s]\nk = 2\n");
  ASSERT_TRUE(handle);
  // Opening stands on the first [s], so one step makes the second one current. A rescan from the
  // top would give "1" instead of "2".
  ASSERT_EQ(stanza_next(handle.get()), 1);
  ASSERT_EQ(handle->entry_value, "2");
  // The second stanza is current and has the name: neither search rescans.
  EXPECT_EQ(stanza_get(handle.get(), "s", "k"), 1);
  EXPECT_EQ(handle->entry_value, "2");
}

TEST(Stanza, FailureLeavesFileAtEndUntilRewound) {
  TempDir dir;
  const std::string content = "[a]\nk = 1\n[b]\nbad\n";
  unique_stanza handle = OpenText(dir, content);
  ASSERT_TRUE(handle);
  // The search passes [a], steps onto [b] and fails on "bad", its first entry, so even the header
  // that matches is not reported as found.
  EXPECT_EQ(stanza_find(handle.get(), "b"), 0);
  ExpectNothingCurrent(*handle);
  // The content is 18 bytes long, and both offsets must be 18. With body_position at the end too,
  // going back to the first entry cannot return into the failed stanza.
  EXPECT_EQ(handle->body_position, static_cast<long>(content.size()));
  EXPECT_EQ(std::ftell(handle->file.get()), static_cast<long>(content.size()));

  stanza_first(handle.get());
  EXPECT_EQ(handle->error_text, nullptr);
  EXPECT_EQ(handle->stanza_name, "a");
  EXPECT_EQ(handle->entry_value, "1");
}

TEST(Stanza, NullArgumentsAndNullHandle) {
  TempDir dir;
  unique_stanza handle = OpenText(dir, "[a]\nk = 1\n");
  ASSERT_TRUE(handle);
  const char* nullText = stanza_error_text(STANZA_NULL_ARGUMENT);
  EXPECT_EQ(stanza_find(handle.get(), nullptr), 0);
  EXPECT_STREQ(handle->error_text, nullText);
  // The failed search left nothing current, so the rewind puts the handle back on [a] before the
  // next call.
  stanza_first(handle.get());
  EXPECT_EQ(stanza_entry_find(handle.get(), nullptr), 0);
  EXPECT_STREQ(handle->error_text, nullText);
  // Both names are checked before any search starts, so this fails although [a] exists.
  EXPECT_EQ(stanza_get(handle.get(), "a", nullptr), 0);
  EXPECT_STREQ(handle->error_text, nullText);
  EXPECT_EQ(stanza_get(handle.get(), nullptr, "k"), 0);
  ExpectNothingCurrent(*handle);

  // A null handle has no place for an error text, so the calls just return 0, and the two void
  // ones below only have to come back.
  EXPECT_EQ(stanza_next(nullptr), 0);
  EXPECT_EQ(stanza_find(nullptr, "a"), 0);
  EXPECT_EQ(stanza_entry_next(nullptr), 0);
  EXPECT_EQ(stanza_entry_find(nullptr, "k"), 0);
  EXPECT_EQ(stanza_get(nullptr, "a", "k"), 0);
  stanza_first(nullptr);
  stanza_entry_first(nullptr);
}

// --- Opening --------------------------------------------------------------

TEST(StanzaOpen, ModesAndStatuses) {
  struct ModeCase {
    unsigned mode;
    int status;
  };
  // A mode needs bit 1 or 2 and nothing outside 1, 2 and 4. So 4 alone is refused, and 9 is
  // refused for its bit 8 although bit 1 is set. With 3 and 7 the read bit wins and the file is
  // opened "rb".
  const ModeCase cases[] = {{0, STANZA_INVALID_ARGUMENT},
                            {4, STANZA_INVALID_ARGUMENT},
                            {8, STANZA_INVALID_ARGUMENT},
                            {9, STANZA_INVALID_ARGUMENT},
                            {1, STANZA_OK},
                            {2, STANZA_OK},
                            {3, STANZA_OK},
                            {5, STANZA_OK},
                            {7, STANZA_OK}};
  TempDir dir;
  const std::string path = dir.Write("rk.conf", "[rkrte]\nuser-reg-type = ldap\n");
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    // Reset for each mode, so a status left unwritten shows up as -1.
    int status = -1;
    unique_stanza handle(stanza_open(path.c_str(), c.mode, &status));
    EXPECT_EQ(status, c.status);
    ASSERT_EQ(static_cast<bool>(handle), c.status == STANZA_OK);
    if (handle) {
      // The mode is kept as passed, including bit 4, which has no effect on the opening.
      EXPECT_EQ(handle->mode, c.mode);
      EXPECT_EQ(handle->entry_value, "ldap");
    }
  }
}

TEST(StanzaOpen, MissingFileAndNullPath) {
  TempDir dir;
  int status = -1;
  EXPECT_EQ(stanza_open((dir.Path() + "/absent.conf").c_str(), STANZA_MODE_READ, &status), nullptr);
  EXPECT_EQ(status, STANZA_OPEN_FAILED);
  // The mode is checked before the path, so a valid one is needed here to get the null-argument
  // status.
  EXPECT_EQ(stanza_open(nullptr, STANZA_MODE_READ, &status), nullptr);
  EXPECT_EQ(status, STANZA_NULL_ARGUMENT);
}

TEST(StanzaOpen, UnreadableFileGivesPermissionStatus) {
  TempDir dir;
  const std::string path = dir.Write("locked.conf", "[a]\n");
  namespace fs = std::filesystem;
  fs::permissions(path, fs::perms::none);
  // Some users, root for one, can read a file whatever its permission bits say. Opening it would
  // then succeed, so the test is skipped.
  if (std::ifstream(path).is_open()) GTEST_SKIP() << "this user may read any file";
  int status = -1;
  EXPECT_EQ(stanza_open(path.c_str(), STANZA_MODE_READ, &status), nullptr);
  EXPECT_EQ(status, STANZA_PERMISSION_DENIED);
}

TEST(StanzaOpen, MixedSeparatorsNameTheSameFile) {
  TempDir dir;
  dir.Write("etc/ldap.conf", "[ldap]\nhost = ldap.example\n");
  // Joins the directory's own path to a part written with backslashes. stanza_open passes the path
  // on unchanged, so this relies on platform::files::Open to accept both separators.
  const std::string mixed = dir.Path() + "\\etc\\ldap.conf";
  int status = -1;
  unique_stanza handle(stanza_open(mixed.c_str(), STANZA_MODE_READ, &status));
  ASSERT_TRUE(handle) << "status " << status;
  EXPECT_EQ(handle->entry_value, "ldap.example");
}

TEST(StanzaErrorText, DefaultTexts) {
  // Codes 0 and 7 have no record and get the fallback text. The search stops before the last
  // record, so -1 gets its text as the fallback too, not by a match. The texts pass through
  // qx_i18n_msg on first use, so the test expects the defaults to come back from it.
  const std::pair<int, const char*> cases[] = {
      {STANZA_OPEN_FAILED, "Could not open stanza file"},
      {STANZA_NOT_OPEN, "Stanza file is not open"},
      {STANZA_NULL_ARGUMENT, "NULL_argument"},
      {STANZA_READ_FAILED, "Could not read from file"},
      {STANZA_REPLACE_FAILED, "Could not replace text in file"},
      {STANZA_NO_SEPARATOR, "No separator between entry name and value"},
      {STANZA_NO_BRACKET, "No terminating bracket on stanza name"},
      {STANZA_LOCK_FAILED, "Cannot acquire a lock on stanza file"},
      {STANZA_READ_ONLY, "File was opened in read-only mode"},
      {STANZA_INVALID_ARGUMENT, "Invalid argument"},
      {STANZA_WOULD_BLOCK, "Requested operation would block"},
      {STANZA_PERMISSION_DENIED, "Permissions on stanza file prevent opening"},
      {STANZA_NO_MEMORY, "No_memory"},
      {0, "Unknown internal exception"},
      {7, "Unknown internal exception"},
      {-1, "Unknown internal exception"},
  };
  for (const auto& [status, text] : cases) EXPECT_STREQ(stanza_error_text(status), text) << "status " << status;
}

}  // namespace
