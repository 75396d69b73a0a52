// The small value lookups both programs use: each gives the value as a text,
// and an empty optional where there is none.
#include "qxsetup/values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/registry.h"
#include "qxsetup/keys.h"
#include "tests/support/testsupport.h"

namespace {

namespace registry = platform::registry;
using platform::registry::View;

using Values = qxtest::FreshMachine;

// A lookup names the view it reads; one without it does not compile.
template <class... A>
using RegistryStringCall = decltype(qx::RegistryString(std::declval<A>()...));
static_assert(qxtest::kNeedsView<RegistryStringCall, const char*, const char*>);

TEST_F(Values, RegistryStringReadsTheGivenViewOnly) {
  ASSERT_EQ(registry::WriteString(qx::kServerKey, "Path", "D:\\Sendral", View::Native), 0u);
  EXPECT_EQ(qx::RegistryString(qx::kServerKey, "Path", View::Native), "D:\\Sendral");
  EXPECT_EQ(qx::RegistryString(qx::kServerKey, "Missing", View::Native), std::nullopt);
  EXPECT_EQ(qx::RegistryString("SOFTWARE\\Quenmar\\Missing", "Path", View::Native), std::nullopt);
  if (qxtest::SeparateRegistryViews()) {
    EXPECT_EQ(qx::RegistryString(qx::kServerKey, "Path", View::Other), std::nullopt);
  }
}

TEST(StanzaValue, IsAbsentWithoutAPathAFileOrAnEntry) {
  qxtest::TempDir dir;
  const std::string path = dir.Write("etc/rk.conf", "[manager]\nmaster-host = host1\n");
  // The path may be a plain string or an optional one; this copy covers the optional form with a
  // value, and the last check the form without.
  const std::optional<std::string> known = path;
  EXPECT_EQ(qx::StanzaValue(path, "manager", "master-host"), "host1");
  EXPECT_EQ(qx::StanzaValue(known, "manager", "master-host"), "host1");
  EXPECT_EQ(qx::StanzaValue(path, "manager", "master-port"), std::nullopt);
  // master-host exists in the file, but under manager: an entry is not searched for across
  // stanzas.
  EXPECT_EQ(qx::StanzaValue(path, "rkrte", "master-host"), std::nullopt);
  EXPECT_EQ(qx::StanzaValue(dir.Path() + "/etc/absent.conf", "manager", "master-host"), std::nullopt);
  EXPECT_EQ(qx::StanzaValue(std::optional<std::string>(), "manager", "master-host"), std::nullopt);
}

// The name goes into stanza lines and tool command lines: lower-cased, and
// absent when it would break them.
TEST_F(Values, ComputerNameIsLowerCasedOrAbsent) {
  using qx::kComputerNameKey;
  const std::optional<std::string> original = registry::ReadValue(kComputerNameKey, "ComputerName", View::Native);
  registry::CreateKey(kComputerNameKey, View::Native);
  ASSERT_EQ(registry::WriteString(kComputerNameKey, "ComputerName", "Web-01", View::Native), 0u);
  EXPECT_EQ(qx::LowerCaseComputerName(), "web-01");
  ASSERT_EQ(registry::WriteString(kComputerNameKey, "ComputerName", "WEB01\n[server]", View::Native), 0u);
  EXPECT_EQ(qx::LowerCaseComputerName(), std::nullopt);
  if (original) {
    registry::WriteRaw(kComputerNameKey, "ComputerName", registry::ValueType::String, *original, View::Native);
  }
}

TEST(ForwardSlashes, TurnsEveryBackslashAndNothingElse) {
  // The mix checks that a slash already there stays and that the trailing backslash is turned, not
  // dropped.
  EXPECT_EQ(qx::ForwardSlashes("C:\\Program Files\\Sendral/www\\"), "C:/Program Files/Sendral/www/");
  EXPECT_EQ(qx::ForwardSlashes(""), "");
}

}  // namespace
