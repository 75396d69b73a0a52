/*
 * Checks SetStanzaEntry, which takes a configuration file's text and returns the edited text, by
 * comparing whole results so that an unwanted change anywhere shows up.
 */
#include "sandbox/lib/stanzaedit.h"

#include <gtest/gtest.h>

namespace {

TEST(SetStanzaEntry, ChangesOnlyWhatItMust) {
  const struct {
    const char* name;
    const char* content;
    const char* stanza;
    const char* entry;
    const char* value;
    // The complete text after the edit. For example, setting ssl in the first of two [ldap]
    // stanzas adds "ssl = yes" after "a = 1" and leaves "ssl = no" in the second one alone.
    const char* expected;
  } cases[] = {
      {"replaces the first active entry, keeping indentation", "[server]\n  http = yes # old\nhttp = no\n", "server",
       "http", "no", "[server]\n  http = no\nhttp = no\n"},
      {"a commented-out entry stays; the value is added after the last entry",
       "[server]\n#http = yes\nport = 80\n\n[other]\nx = 1\n", "server", "http", "yes",
       "[server]\n#http = yes\nport = 80\nhttp = yes\n\n[other]\nx = 1\n"},
      {"only the first stanza of the name is changed", "[ldap]\na = 1\n[ldap]\nssl = no\n", "ldap", "ssl", "yes",
       "[ldap]\na = 1\nssl = yes\n[ldap]\nssl = no\n"},
      {"a missing stanza is appended; a last line without its end gets one", "[a]\nx = 1", "b", "y", "2",
       "[a]\nx = 1\n[b]\ny = 2\n"},
      {"CR LF files stay CR LF", "[s]\r\ne = 1\r\n", "s", "f", "2", "[s]\r\ne = 1\r\nf = 2\r\n"},
      {"stanza names compare exactly", "[Server]\nhttp = yes\n", "server", "http", "no",
       "[Server]\nhttp = yes\n[server]\nhttp = no\n"},
      {"an empty file gets the stanza", "", "s", "e", "v", "[s]\ne = v\n"},
      {"a value with blanks and a percent sign is written as given", "[content]\ndoc-root = x\n", "content", "doc-root",
       "C:/Program Files/100% docs", "[content]\ndoc-root = C:/Program Files/100% docs\n"},
  };
  // Cases share no state, and EXPECT_EQ lets the remaining ones run after a mismatch, which c.name
  // identifies.
  for (const auto& c : cases) {
    EXPECT_EQ(sandbox::SetStanzaEntry(c.content, c.stanza, c.entry, c.value), c.expected) << c.name;
  }
}

}  // namespace
