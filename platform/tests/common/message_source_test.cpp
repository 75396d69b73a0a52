/*
 * Feeds short in-memory sources to the parser and compares the outcome whole. A readable source
 * must give exactly the expected table, keyed by set number and then message number, so an extra
 * entry fails as surely as a missing one. A malformed source must give no value at all.
 */
#include "platform/common/message_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::catalog::MessageTable;
using platform::catalog::ParseMessageSource;

struct SourceCase {
  std::string name;
  std::string source;
  MessageTable messages;
};

// A backslash before a line end counts by its run: one joins "first " and "part" into "first
// part", while two leave "ends with \" and the next line starts message 2.
const std::vector<SourceCase> kReadable = {
    {"messages before any set are in set 1", "1 first\n2 second\n", {{{1, 1}, "first"}, {{1, 2}, "second"}}},
    {"a set line switches the set", "1 one\n$set 3\n1 three\n", {{{1, 1}, "one"}, {{3, 1}, "three"}}},
    {"comments, $quote and empty lines are skipped", "$ a comment\n$quote \"\n\n7 text\n", {{{1, 7}, "text"}}},
    {"escapes become their characters", "1 a\\tb\\nc\\\\d\\r\\v\\b\\f\n", {{{1, 1}, "a\tb\nc\\d\r\v\b\f"}}},
    {"an odd run of backslashes continues the line", "1 first \\\npart\n", {{{1, 1}, "first part"}}},
    {"an even run is an escaped backslash", "1 ends with \\\\\n2 next\n", {{{1, 1}, "ends with \\"}, {{1, 2}, "next"}}},
    {"carriage returns before the line end are dropped", "1 text\r\n2 more\r\n", {{{1, 1}, "text"}, {{1, 2}, "more"}}},
    {"a number alone is an empty message", "4\n", {{{1, 4}, ""}}},
    {"a later message of the same number wins", "1 old\n1 new\n", {{{1, 1}, "new"}}},
    {"a tab separates number and text too", "5\tcolumns\n", {{{1, 5}, "columns"}}},
    {"the text keeps its own blanks", "1  two blanks \n", {{{1, 1}, " two blanks "}}},
    {"a source without a final line end", "1 last", {{{1, 1}, "last"}}},
};

TEST(MessageSource, ReadsEveryFormOfLine) {
  for (const SourceCase& c : kReadable) {
    SCOPED_TRACE(c.name);
    const auto parsed = ParseMessageSource(c.source);
    // Stops the whole test here, since the next line dereferences the optional.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, c.messages);
  }
}

TEST(MessageSource, RefusesWhatIsNotAMessageSource) {
  // Digits need a blank, a tab or the line end after them: "4" is read above, "12abc" is refused.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"an unknown escape", "1 bad \\q escape\n"}, {"text glued to the number", "12abc\n"},
      {"a line that is no message", "hello\n"},    {"a number of ten digits", "1234567890 too long\n"},
      {"a set that is no number", "$set one\n"},
  };
  for (const auto& [name, source] : refused) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ParseMessageSource(source).has_value());
  }
}

}  // namespace
