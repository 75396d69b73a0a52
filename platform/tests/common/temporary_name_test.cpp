#include "platform/common/temporary_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::files::detail::CreateUnderFreshName;
using platform::files::detail::Creation;
using platform::files::detail::TemporaryName;
using platform::files::detail::TemporaryWriter;

bool Exactly(std::string_view a, std::string_view b) { return a == b; }

bool IgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

TEST(TemporaryName, NamesTheTargetTheWriterAndTheSuffix) {
  EXPECT_EQ(TemporaryName("C:/etc/sendrald.conf", 4242, 18446744073709551615u),
            "C:/etc/sendrald.conf.tmp4242.18446744073709551615");
  EXPECT_EQ(TemporaryName("registry.reg", 0, 0), "registry.reg.tmp0.0");
}

TEST(TemporaryName, TheWriterIsReadBackFromTheName) {
  const std::string target = "/var/lib/qx-system/registry.reg";
  for (const uint32_t writer : {0u, 1u, 4242u, 4294967295u}) {
    EXPECT_EQ(TemporaryWriter(TemporaryName(target, writer, 987654321), target, Exactly), writer) << writer;
  }
}

// The names of the temporary files of "sendrald.conf" and what the next
// writer makes of each.
TEST(TemporaryName, OnlyNamesOfTheFormHaveAWriter) {
  const struct {
    const char* name;
    std::optional<uint32_t> writer;  // none: not a temporary file of it
  } cases[] = {
      {"sendrald.conf.tmp1234.5678", 1234},
      {"sendrald.conf.tmp0.1", 0},
      {"sendrald.conf.tmp4294967295.1", 4294967295u},
      {"sendrald.conf.tmp1234.", std::nullopt},          // no suffix digits
      {"sendrald.conf.tmp1234", std::nullopt},           // no suffix at all
      {"sendrald.conf.tmp1234.56a", std::nullopt},       // a letter in the suffix
      {"sendrald.conf.tmp12x4.5678", std::nullopt},      // a letter in the writer
      {"sendrald.conf.tmp.5678", std::nullopt},          // an empty writer
      {"sendrald.conf.tmp.1234.AbC123", std::nullopt},   // an older form of Linux builds
      {"sendrald.conf.tmp12.34.56", std::nullopt},       // a second dot after the writer
      {"sendrald.conf.TMP1234.5678", std::nullopt},      // the marker as no writer spells it
      {"sendrald.conf1234.5678", std::nullopt},          // no marker
      {"sendrald.conf.tmp12345678901.1", std::nullopt},  // eleven digits of writer
      {"sendrald.conf.tmp4294967296.1", std::nullopt},   // beyond 32 bits
      {"sendrald.conf.tmp.notes", std::nullopt},         // no digits
      {"other.conf.tmp1234.5678", std::nullopt},         // another base name
      {"sendrald.conf.bak.tmp1234.5678", std::nullopt},  // another base name that begins with it
      {"old.sendrald.conf.tmp1234.5678", std::nullopt},  // another base name that ends with it
      {".tmp1234.5678", std::nullopt},                   // no base name
      {"sendrald.conf", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TemporaryWriter(c.name, "sendrald.conf", Exactly), c.writer) << c.name;
  }
}

// Only the target's name is compared as the caller says; a base name that
// holds the marker and digits itself is still one name.
TEST(TemporaryName, TheTargetIsComparedAsTheCallerSays) {
  EXPECT_EQ(TemporaryWriter("Sendrald.CONF.tmp77.0", "sendrald.conf", Exactly), std::nullopt);
  EXPECT_EQ(TemporaryWriter("Sendrald.CONF.tmp77.0", "sendrald.conf", IgnoringAsciiCase), 77u);
  EXPECT_EQ(TemporaryWriter("a.tmp5.conf.tmp77.0", "a.tmp5.conf", Exactly), 77u);
  EXPECT_EQ(TemporaryWriter("a.tmp5.conf.tmp77.0", "a", Exactly), std::nullopt);
}

// A new temporary file gets fresh names until one is free: a taken name is
// passed over, a failure ends the search, and eight taken names give up.
TEST(TemporaryName, ANewFileTakesTheFirstFreshNameThatIsFree) {
  const struct {
    std::vector<Creation> answers;  // what each try gives, in order
    Creation result;
    std::size_t tries;
  } cases[] = {
      {{Creation::Made}, Creation::Made, 1},
      {{Creation::NameTaken, Creation::NameTaken, Creation::Made}, Creation::Made, 3},
      {{Creation::NameTaken, Creation::Failed}, Creation::Failed, 2},
      {std::vector<Creation>(8, Creation::NameTaken), Creation::NameTaken, 8},
  };
  for (const auto& c : cases) {
    std::vector<std::string> tried;
    const auto create = [&](const std::string& name) {
      tried.push_back(name);
      return tried.size() <= c.answers.size() ? c.answers[tried.size() - 1] : Creation::NameTaken;
    };
    std::string name;
    EXPECT_EQ(CreateUnderFreshName("C:/x/sendrald.conf", 1234, create, &name), c.result);
    ASSERT_EQ(tried.size(), c.tries);
    EXPECT_EQ(name, tried.back());
    for (const std::string& each : tried) {
      EXPECT_EQ(platform::files::detail::TemporaryWriter(each, "C:/x/sendrald.conf", Exactly), 1234u) << each;
    }
    std::sort(tried.begin(), tried.end());
    EXPECT_EQ(std::adjacent_find(tried.begin(), tried.end()), tried.end()) << "a name tried twice";
  }
}

}  // namespace
