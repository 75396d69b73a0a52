#include "platform/catalog.h"

#include <gtest/gtest.h>

#include <vector>

#include "messages/catalog_text.h"
#include "messages/conversions.h"
#include "messages/format.h"
#include "messages/msgtable.h"
#include "product/nlcat32/nlcat32.h"
#include "product/ptlnote/ptlnote.h"
#include "tests/support/testsupport.h"

namespace {

// Each test chooses the message path and locale itself.
class Catalog : public ::testing::Test {
 protected:
  void TearDown() override { win32_catclose(); }

  int Open() { return win32_catopen(kCatalogName, kMessageTableCount, qx_message_table); }

  qxtest::ScopedEnv nlspath_{"NLSPATH", std::nullopt};
  qxtest::ScopedEnv lcAll_{"LC_ALL", std::nullopt};
  qxtest::ScopedEnv lcMessages_{"LC_MESSAGES", std::nullopt};
  qxtest::ScopedEnv lang_{"LANG", std::nullopt};
};

}  // namespace

TEST(CatalogConversions, CatalogTextMustReadTheSameArguments) {
  const struct {
    const char* catalog;
    const char* fallback;
    bool usable;
  } cases[] = {
      {"Fehler", "Error", true},
      {"%s ist konfiguriert", "%s is configured", true},
      {"100%% von %s", "%s", true},
      {"%-10s", "%s", true},
      {"%s", "no conversion", false},
      {"%d", "%s", false},
      {"%s %s", "%s", false},
      {"%s%n", "%s", false},
      {"%1$s", "%s", false},
      {"%*s", "%s", false},
      {"trailing %", "trailing", false},
      {"%ls", "%s", false},
      {"%q", "x", false},
      {"%64s", "%s", true},
      {"%65s", "%s", false},
      {"%1000000000s", "%s", false},
      {"%.1000000000s", "%s", false},
      {"%-99999999999999999999d", "%d", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qx::SameConversions(c.catalog, c.fallback), c.usable) << c.catalog << " for " << c.fallback;
  }
}

// The table's numbers run from 1 to 251, one record each, then the end
// record: 252 records, the count the programs hand to the library.
TEST(MessageTable, HoldsEveryNumberFromOneTo251OnceAndTheEndRecord) {
  ASSERT_EQ(kMessageTableCount, 252);
  for (int i = 0; i < kMessageTableCount - 1; ++i) {
    EXPECT_EQ(qx_message_table[i].number, i + 1) << "record " << i;
    EXPECT_NE(qx_message_table[i].text, nullptr) << "record " << i;
  }
  EXPECT_EQ(qx_message_table[kMessageTableCount - 1].number, 0);
  EXPECT_EQ(qx_message_table[kMessageTableCount - 1].text, nullptr);
}

// The catalog library sees the count and the table the programs pass; it
// accepts only the layout the product's library may rely on.
TEST_F(Catalog, LibraryAcceptsOnlyTheProductsTableLayout) {
  qxtest::TempDir empty;
  qxtest::ScopedEnv path("NLSPATH", empty.Path() + "/%N");
  std::vector<win32_msg_rec> longer(qx_message_table, qx_message_table + kMessageTableCount - 1);
  longer.push_back({252, "one more"});
  longer.push_back({0, nullptr});
  std::vector<win32_msg_rec> gap(qx_message_table, qx_message_table + kMessageTableCount);
  gap[241].number = 260;
  std::vector<win32_msg_rec> twice(qx_message_table, qx_message_table + kMessageTableCount);
  twice[242].number = 242;
  std::vector<win32_msg_rec> unterminated(qx_message_table, qx_message_table + kMessageTableCount);
  unterminated.back() = {252, "no end record"};
  const struct {
    const char* name;
    int count;
    const win32_msg_rec* table;
    int result;
  } cases[] = {
      {"the programs' table", kMessageTableCount, qx_message_table, 0},
      {"a record above 251", static_cast<int>(longer.size()), longer.data(), -1},
      {"the right table with a larger count", kMessageTableCount + 11, longer.data(), -1},
      {"a number moved above 251", kMessageTableCount, gap.data(), -1},
      {"a number twice", kMessageTableCount, twice.data(), -1},
      {"no end record", kMessageTableCount, unterminated.data(), -1},
      {"no table", kMessageTableCount, nullptr, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(win32_catopen(kCatalogName, c.count, c.table), c.result) << c.name;
    win32_catclose();
  }
}

TEST_F(Catalog, MissingCatalogGivesTheBuiltInTexts) {
  qxtest::TempDir empty;
  qxtest::ScopedEnv path("NLSPATH", empty.Path() + "/%N");
  ASSERT_EQ(Open(), 0);
  EXPECT_STREQ(win32_catgets(MSG_NO_REGISTRY_INFO), "Could not get configuration information from Hallgard Registry");
  EXPECT_STREQ(win32_catgets(MSG_ERROR), "Error");
  EXPECT_STREQ(win32_catgets(9999), "");
}

TEST_F(Catalog, CatalogFileThatCannotBeReadFailsTheOpen) {
  qxtest::TempDir dir;
  dir.Write("corrupt/rkwntcfg.cat", "this is not a catalog\n\x01\x02\x03");
  {
    qxtest::ScopedEnv path("NLSPATH", dir.Path() + "/corrupt/%N");
    EXPECT_EQ(Open(), -1);
  }
  dir.Write("folder/rkwntcfg.cat/inner", "a folder where the catalog should be");
  qxtest::ScopedEnv path("NLSPATH", dir.Path() + "/folder/%N");
  EXPECT_EQ(Open(), -1);
}

TEST_F(Catalog, InstalledCatalogFollowsTheLocale) {
  ASSERT_EQ(init_nlspath(), 0);
  {
    qxtest::ScopedEnv lang("LANG", std::string("de_DE.UTF-8"));
    ASSERT_EQ(Open(), 0);
    EXPECT_STREQ(win32_catgets(MSG_ERROR), "Fehler");
    EXPECT_EQ(qx::Format(win32_catgets(MSG_ALREADY_CONFIGURED), "Sendral"), "Sendral ist bereits konfiguriert.");
    win32_catclose();
  }
  qxtest::ScopedEnv lang("LANG", std::string("C"));
  ASSERT_EQ(Open(), 0);
  EXPECT_STREQ(win32_catgets(MSG_ERROR), "Error");
  EXPECT_EQ(qx::Format(win32_catgets(MSG_ALREADY_CONFIGURED), "Sendral"), "Sendral is already configured.");
  // Two texts in use at once: message 26 formatted with message 7.
  const char* product = win32_catgets(MSG_PRODUCT_NAME);
  const char* failed = win32_catgets(MSG_SERVICE_START_FAILED);
  EXPECT_EQ(qx::Format(failed, product), "Startup of the Hallgard Sendral Service failed");
}

TEST_F(Catalog, TamperedTextsFallBackToTheDefaults) {
  qxtest::ScopedEnv path("NLSPATH", qxtest::BinDir() + "/nls-test/tampered/%N");
  ASSERT_EQ(Open(), 0);
  const struct {
    int number;
    const char* expected;
  } cases[] = {
      {MSG_PRODUCT_NAME, "Hallgard Sendral"},                          // "%s crash"
      {MSG_SERVICE_START_FAILED, "Startup of the %s Service failed"},  // %d for %s
      {MSG_ALREADY_CONFIGURED, "%s is already configured."},           // extra arguments and %n
      {MSG_ERROR_CONFIGURING, "Konfiguration von %s fehlgeschlagen"},
      {MSG_ERROR, "Fehlschlag"},
      {MSG_REQUIRED_WITH, "-%s needs -%s"},
      {MSG_INVALID_FLAG, "100%% %s"},
      {MSG_NO_REGISTRY_INFO, "Could not get configuration information from Hallgard Registry"},
      {MSG_CONFIRM_REMOVE, "Are you sure you wish to completely remove the %s component?"},  // huge width
      {MSG_MUST_DECONFIGURE, "The %s package must be de-configured first"},                  // huge precision
  };
  for (const auto& c : cases) EXPECT_STREQ(qx::CatalogText(c.number), c.expected) << c.number;
}

// The check is ours, not the catalog library's: our stand-in hands out the
// hostile text as it is, and the product's own need not check it either.
TEST_F(Catalog, CheckHoldsWhateverTheLibraryHandsOut) {
  qxtest::ScopedEnv path("NLSPATH", qxtest::BinDir() + "/nls-test/tampered/%N");
  ASSERT_EQ(Open(), 0);
  EXPECT_STREQ(win32_catgets(MSG_CONFIRM_REMOVE), "Remove %1000000000s completely?");
  EXPECT_STREQ(qx::CatalogText(MSG_CONFIRM_REMOVE), "Are you sure you wish to completely remove the %s component?");
  EXPECT_STREQ(qx::CatalogText(9999), "");
}

// With no catalog open (before the open, after the close) every message is
// still its built-in text, never an empty line.
TEST_F(Catalog, NoOpenCatalogGivesTheBuiltInTexts) {
  win32_catclose();
  EXPECT_STREQ(qx::CatalogText(MSG_ANOTHER_RUN),
               "ERROR:  Another run of znweb_config or znweb_unconfig is in progress on this machine.  Nothing was "
               "changed; try again when it has finished.  Exiting");
  EXPECT_STREQ(qx::CatalogText(MSG_ERROR), "Error");
}

// Every message the programs use, the ones they added included, is in both
// installed catalogs with the built-in default's conversions, and the German
// one is translated.
TEST_F(Catalog, InstalledCatalogsHoldEveryMessageWithMatchingConversions) {
  ASSERT_EQ(init_nlspath(), 0);
  for (const char* lang : {"C", "de_DE.UTF-8"}) {
    qxtest::ScopedEnv locale("LANG", std::string(lang));
    ASSERT_EQ(Open(), 0);
    for (const win32_msg_rec& record : qx_message_table) {
      if (record.text == nullptr || std::string(record.text).rfind("Hallgard setup message ", 0) == 0) continue;
      const std::string text = win32_catgets(record.number);
      EXPECT_TRUE(qx::SameConversions(text.c_str(), record.text)) << lang << " " << record.number << ": " << text;
      if (std::string(lang) != "C" && record.number > MSG_LEDRAINIT_FAILED) {
        EXPECT_NE(text, record.text) << "not translated: " << record.number;
      }
    }
    win32_catclose();
  }
}

// Windows sets none of the locale variables: the user's interface language
// chooses the catalog then, and only then. The catalog library finds its file
// through the platform layer's search; the test answers that layer's
// question for the language, and searches through it too (on Windows the
// library is a DLL with its own copy of the layer, out of the test's reach).
TEST_F(Catalog, UserInterfaceLanguageChoosesWhenNoVariableIsSet) {
  ASSERT_EQ(init_nlspath(), 0);
  const struct {
    std::optional<std::string> lang;
    std::optional<std::string> uiLocale;
    const char* error;
  } cases[] = {
      {std::nullopt, "de_DE", "Fehler"},     {std::nullopt, "de_AT", "Fehler"},
      {std::nullopt, std::nullopt, "Error"}, {std::nullopt, "en_US", "Error"},
      {std::string("C"), "de_DE", "Error"},  {std::string("de_DE.UTF-8"), "en_US", "Fehler"},
  };
  for (const auto& c : cases) {
    qxtest::ScopedEnv lang("LANG", c.lang);
    platform::catalog::SetUiLocaleQuery([&] { return c.uiLocale; });
    std::optional<platform::catalog::Catalog> file;
    ASSERT_EQ(platform::catalog::Catalog::Open(kCatalogName, &file), platform::catalog::OpenStatus::Opened);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Message(1, MSG_ERROR), c.error) << c.lang.value_or("-") << " / " << c.uiLocale.value_or("-");
  }
  platform::catalog::SetUiLocaleQuery(nullptr);
}
