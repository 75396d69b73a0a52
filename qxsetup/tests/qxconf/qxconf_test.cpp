/*
 * Looks up stanza entries in configuration files and turns directory names into dotted domain
 * text, both through C-style calls that hand back heap strings. Lookups pass through a small
 * wrapper that makes the result an optional, so absence can be compared directly. Failing memory
 * is simulated by swapping the allocator, a setting that outlasts the call: a test that swaps it
 * in this process must put the default back, while the death test can leave it because its child
 * process ends.
 */
#include "qxsetup/qxconf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "messages/msgtable.h"
#include "platform/msgbox.h"
#include "qxsetup/heap_text.h"
#include "tests/support/testsupport.h"

namespace {

// The optional keeps an entry with an empty value apart from one that does not exist.
std::optional<std::string> Value(const char* path, const char* stanza, const char* entry) {
  return qx::TakeString(qxconf_get_value(path, stanza, entry));
}

// The host line carries a trailing remark, so the expected "ldap.example" shows that the remark
// and the blanks before it are cut. ssl-keyfile-dn has nothing after the equals sign and must come
// back as empty text, not as absent.
const char kLdapConf[] =
    "# LDAP settings\n"
    "[ldap]\n"
    "host = ldap.example   # the directory server\n"
    "port = 389\n"
    "ssl-keyfile-dn =\n"
    "[tolp-ad]\n"
    "Multi-domain = true\n";

TEST(QxconfGetValue, LookupsGiveCopiesOrNothingQuietly) {
  qxtest::TempDir dir;
  const std::string path = dir.Write("etc/ldap.conf", kLdapConf);
  // "[ldap" lacks its closing bracket, so the host below it must not be found under ldap.
  const std::string broken = dir.Write("etc/broken.conf", "[other]\nk = 1\n[ldap\nhost = x\n");
  const std::string missing = dir.Path() + "/etc/absent.conf";
  struct Case {
    const char* path;
    const char* stanza;
    const char* entry;
    std::optional<std::string> value;
  };
  // "LDAP" differs from an existing stanza in case alone; its expected absence pins the match as
  // case-sensitive.
  const Case cases[] = {
      {path.c_str(), "ldap", "host", "ldap.example"},         {path.c_str(), "ldap", "port", "389"},
      {path.c_str(), "tolp-ad", "Multi-domain", "true"},      {path.c_str(), "ldap", "ssl-keyfile-dn", ""},
      {path.c_str(), "ldap", "ssl-port", std::nullopt},       {path.c_str(), "LDAP", "host", std::nullopt},
      {path.c_str(), "manager", "master-host", std::nullopt}, {broken.c_str(), "ldap", "host", std::nullopt},
      {missing.c_str(), "ldap", "host", std::nullopt},        {nullptr, "ldap", "host", std::nullopt},
  };
  // Installed before the loop, so that the final check covers the boxes of the failing lookups
  // too.
  qxtest::BoxRecorder boxes;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.path != nullptr ? c.path : "(no path)") << " [" << c.stanza << "] "
                                    << c.entry);
    EXPECT_EQ(Value(c.path, c.stanza, c.entry), c.value);
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(QxconfGetValue, OpensMixedSeparatorPathsAndRereadsEveryCall) {
  qxtest::TempDir dir;
  dir.Write("etc/rk.conf", "[rkrte]\nuser-reg-type = ldap\n");
  const std::string mixed = dir.Path() + "\\etc\\rk.conf";
  EXPECT_EQ(Value(mixed.c_str(), "rkrte", "user-reg-type"), "ldap");
  // Overwrites the same file: a lookup that kept the first read would still answer "ldap".
  dir.Write("etc/rk.conf", "[rkrte]\nuser-reg-type = active_directory\n");
  EXPECT_EQ(Value(mixed.c_str(), "rkrte", "user-reg-type"), "active_directory");
}

void* NoMemory(size_t /*size*/) { return nullptr; }

// Runs in the death test's child: records the box on standard error, where
// the parent can see it, then makes the copy fail.
void LookUpWithoutMemory(const std::string& path) {
  platform::msgbox::SetRecorder([](const platform::msgbox::Box& box) {
    std::fprintf(stderr, "box text=%s caption=%s icon-error=%d\n", box.text.c_str(),
                 box.caption ? box.caption->c_str() : "(default)", box.icon == platform::msgbox::Icon::Error);
    // Aborting need not flush streams, so the text is pushed out before the recorder returns.
    std::fflush(stderr);
    return platform::msgbox::Answer::Ok;
  });
  win32_catopen(kCatalogName, kMessageTableCount, qx_message_table);
  // Swapped in last, right before the lookup that has to meet the failure.
  qxconf_set_allocator(&NoMemory);
  qxconf_get_value(path.c_str(), "ldap", "host");
}

TEST(QxconfGetValueDeathTest, OutOfMemoryShowsErrorBoxAndAborts) {
  // This style runs the test program afresh for the child, which repeats the lines up to
  // EXPECT_DEATH and so makes its own folder and file.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  qxtest::TempDir dir;
  const std::string path = dir.Write("ldap.conf", kLdapConf);
  // The expected text is a regular expression, hence the escaped parentheses; "(default)" is what
  // the recorder prints for a box without a caption.
  EXPECT_DEATH(LookUpWithoutMemory(path), "box text=Error caption=\\(default\\) icon-error=1");
}

TEST(QxconfDnToDomain, SplitsComponentsAndStopsAtShortOnes) {
  // Three characters are dropped from each component, whatever they are: "o=ab" gives "b." and "
  // dc=beta" gives "=beta.". Empty components between commas are passed over, but one of three
  // characters or fewer, such as "dc=" or "abc", ends the walk and keeps what was gathered so far.
  const std::pair<const char*, const char*> cases[] = {
      {"dc=alpha,dc=beta", "alpha.beta."},
      {"dc=alpha", "alpha."},
      {"o=ab", "b."},
      {"", ""},
      {",,dc=alpha,,,dc=beta,", "alpha.beta."},
      {"dc=,dc=beta", ""},
      {"dc=alpha,dc=,dc=beta", "alpha."},
      {"dc=alpha,abc,dc=beta", "alpha."},
      {"dc=alpha, dc=beta", "alpha.=beta."},
  };
  for (const auto& [name, expected] : cases) {
    // Copied before the call, so that a separator overwritten in the name would show.
    const std::string original = name;
    char* domain = nullptr;
    qxconf_dn_to_domain(name, &domain);
    ASSERT_NE(domain, nullptr) << name;
    EXPECT_STREQ(domain, expected) << name;
    EXPECT_EQ(name, original) << "the name is left as it was";
    // The caller owns the result and releases it with free.
    std::free(domain);
  }
}

TEST(QxconfDnToDomain, LeavesResultAloneWithoutNameOrMemory) {
  // A pointer that is not null lets the test tell "left alone" from "set to null".
  char preset[] = "preset";
  char* domain = preset;
  qxconf_dn_to_domain(nullptr, &domain);
  EXPECT_EQ(domain, preset);

  qxconf_set_allocator(&NoMemory);
  qxconf_dn_to_domain("dc=alpha", &domain);
  // Null brings the default allocator back, before the tests that follow.
  qxconf_set_allocator(nullptr);
  EXPECT_EQ(domain, preset);
}

}  // namespace
