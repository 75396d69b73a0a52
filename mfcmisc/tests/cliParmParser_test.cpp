#include "mfcmisc/cliParmParser.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "messages/display.h"
#include "messages/msgtable.h"
#include "tests/support/testsupport.h"
#include "znweb_config/options.h"
#include "znweb_unconfig/options.h"

namespace {

// What one parse left behind.
struct Outcome {
  int parseOk;
  int argCount;
  // Empty when no problem was reported, which includes the usage listing, where parseOk is 0 all
  // the same.
  std::optional<std::string> errorText;
  std::string output;  // what went to standard output
};

class ParserTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(win32_catopen(kCatalogName, kMessageTableCount, qx_message_table), -1);
    // A -q in one test sets this process-wide flag, which would otherwise carry over into the
    // next. It is cleared before as well as after, in case another suite left it set.
    qx_silent = 0;
  }
  void TearDown() override {
    win32_catclose();
    qx_silent = 0;
  }

  Outcome Parse(cliParm** table, const std::vector<std::string>& words, const char* program = "znweb_config") {
    std::vector<std::string> storage{program};
    storage.insert(storage.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& word : storage) argv.push_back(word.data());
    // The parser's own options are fresh for every parse, as in a new process.
    silent = std::make_unique<cliParm>("-q", "\t\t\tSilent mode.  No message boxes only stderr", 1);
    usage = std::make_unique<cliParm>("-?", "\t\t\tPrint this usage", 1);
    cliParmParser parser(table, *silent, *usage);
    const std::string printed =
        qxtest::CaptureOutput([&] { parser.parse(static_cast<int>(argv.size()), argv.data()); }).out;
    Outcome outcome{parser.parseOk, parser.argCount, std::nullopt, printed};
    if (parser.getErrorText() != nullptr) outcome.errorText = parser.getErrorText();
    return outcome;
  }

  // Held by the fixture rather than by Parse, so that a test can still read their marks after the
  // parser is gone.
  std::unique_ptr<cliParm> silent;
  std::unique_ptr<cliParm> usage;
};

std::string InvalidFlag(const std::string& word) {
  return "\nError:  " + word + " is not a valid flag or flag value.\n";
}
std::string RequiredFlag(const std::string& name) {
  return "\nError:  Required flag -" + name + " was not specified.\n";
}
std::string SecretOnOneLine(const std::string& name) {
  return "\nError:  The value of the -" + name + " flag is not valid: it must be a single line.\n";
}
// Unlike the texts built above, this one has no line break at its end.
const char kNoOtherFlags[] = "\nError:  No other flags are permitted with the -? flag.";

// --- The configuration program's table -------------------------------------

struct ConfigCase {
  std::vector<std::string> words;
  int parseOk;
  int argCount;
  std::optional<std::string> errorText;
};

// GoogleTest finds this by its name and argument types and uses it to describe a failing case by
// its words instead of its raw bytes.
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << testing::PrintToString(c.words); }

class ConfigParse : public ParserTest, public testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigParse, OutcomeAndFirstErrorText) {
  const ConfigCase& c = GetParam();
  ConfigOptions options;
  PrepareConfigOptions(options);
  const Outcome outcome = Parse(options.table, c.words);
  EXPECT_EQ(outcome.parseOk, c.parseOk);
  EXPECT_EQ(outcome.argCount, c.argCount);
  EXPECT_EQ(outcome.errorText, c.errorText);
  EXPECT_EQ(outcome.output, "") << "only a lone -? prints the listing";
}

// Each case gives the words, then parseOk, argCount and the error text. Values, -q and -? are not
// counted, but unknown words are: {"m", "pw"} counts 2, because m has no prefix, names no option
// and so leaves pw to be judged on its own, while {"-?", "-m", "pw"} counts 1. Only one prefix
// character is dropped, hence "-m" in the text for "--m". For the ports, "" and "000" pass as all
// zeros, " +81" reads as 81, and "0x10" fails because reading stops at x with 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigParse,
    testing::Values(
        ConfigCase{{}, 1, 0, std::nullopt}, ConfigCase{{"-m", "pw"}, 1, 1, std::nullopt},
        ConfigCase{{"/m", "pw"}, 1, 1, std::nullopt}, ConfigCase{{"m", "pw"}, 0, 2, InvalidFlag("m")},
        ConfigCase{{"--m", "pw"}, 0, 2, InvalidFlag("-m")}, ConfigCase{{"-M", "pw"}, 0, 2, InvalidFlag("M")},
        ConfigCase{{"-?", "-m", "pw"}, 0, 1, kNoOtherFlags}, ConfigCase{{"-m", "pw", "-?"}, 0, 1, kNoOtherFlags},
        ConfigCase{{"-m", "pw", "-q", "-Z", "yes"}, 1, 2, std::nullopt},
        ConfigCase{{"-m", "pw", "-Z", "no"}, 1, 2, std::nullopt},
        ConfigCase{{"-m", "pw", "-Z", "YES"}, 0, 2, InvalidFlag("YES")},
        ConfigCase{{"-m", "pw", "-Z", "No"}, 0, 2, InvalidFlag("No")},
        ConfigCase{{"-m", "pw", "-u", "maybe"}, 0, 2, InvalidFlag("maybe")},
        ConfigCase{{"-m", "pw", "-U", ""}, 0, 2, InvalidFlag("")},
        ConfigCase{{"-m", "pw", "-r", "0"}, 1, 2, std::nullopt},
        ConfigCase{{"-m", "pw", "-r", "000"}, 1, 2, std::nullopt},
        ConfigCase{{"-m", "pw", "-r", ""}, 1, 2, std::nullopt},
        ConfigCase{{"-m", "pw", "-r", "8080abc"}, 1, 2, std::nullopt},
        ConfigCase{{"-m", "pw", "-r", " +81"}, 1, 2, std::nullopt},
        ConfigCase{{"-m", "pw", "-r", "99999999999999999999999"}, 1, 2, std::nullopt},
        ConfigCase{{"-m", "pw", "-r", "-1"}, 0, 2, InvalidFlag("-1")},
        ConfigCase{{"-m", "pw", "-R", "abc"}, 0, 2, InvalidFlag("abc")},
        ConfigCase{{"-m", "pw", "-R", "-99999999999999999999999"}, 0, 2, InvalidFlag("-99999999999999999999999")},
        ConfigCase{{"-m", "pw", "-S", "0x10"}, 0, 2, InvalidFlag("0x10")},
        ConfigCase{{"-m", "pw", "-S", "x"}, 0, 2, InvalidFlag("x")},
        // Values that become stanza lines hold no line break.
        ConfigCase{{"-m", "pw", "-r", "8080\n[server]\nhttp = yes"}, 0, 2, InvalidFlag("8080\n[server]\nhttp = yes")},
        ConfigCase{{"-m", "pw", "-R", "443\r"}, 0, 2, InvalidFlag("443\r")},
        ConfigCase{{"-m", "pw", "-S", "636\n"}, 0, 2, InvalidFlag("636\n")},
        ConfigCase{{"-m", "pw", "-N", "cert\nssl-enabled = no"}, 0, 2, InvalidFlag("cert\nssl-enabled = no")},
        ConfigCase{{"-m", "pw", "-N", "cn=web01, o=a\tb"}, 1, 2, std::nullopt},
        ConfigCase{{"-m", "pw", "-K", "key.kdb\n[evil]"}, 0, 2, InvalidFlag("key.kdb\n[evil]")},
        // The key file password is never shown, not even when refused.
        ConfigCase{{"-m", "pw", "-W", "s3cr\n[evil]\ninjected = 1"}, 0, 2, SecretOnOneLine("W")},
        ConfigCase{{"-m", "pw", "-W", "s3cr\r"}, 0, 2, SecretOnOneLine("W")},
        ConfigCase{{"-m", "pw", "-W", "s3 cr\t\"x"}, 1, 2, std::nullopt},
        // The first failing option in table order decides: -u before -R.
        ConfigCase{{"-m", "pw", "-R", "abc", "-u", "bad"}, 0, 3, InvalidFlag("bad")},
        ConfigCase{{"-Z", "yes", "-m"}, 0, 2, RequiredFlag("m")}, ConfigCase{{"-Z", "yes"}, 0, 1, RequiredFlag("m")},
        // An unrecognised word wins over later bad values; checks do not run.
        ConfigCase{{"-x", "-Z", "bad"}, 0, 2, InvalidFlag("x")},
        ConfigCase{{"-m", "pw", "-x", "-y"}, 0, 3, InvalidFlag("x")}));

TEST_F(ParserTest, ValueWordsAreTakenWhateverTheyLookLike) {
  ConfigOptions options;
  PrepareConfigOptions(options);
  // -m takes the next word, -Z, as its value, so ldapSsl stays unset. The second -r replaces the
  // value stored by the first.
  const Outcome outcome = Parse(options.table, {"-m", "-Z", "-r", "80", "-r", "8080"});
  EXPECT_EQ(outcome.parseOk, 1);
  EXPECT_STREQ(options.adminPassword.getValue(), "-Z");
  EXPECT_EQ(options.ldapSsl.isSet(), 0);
  EXPECT_STREQ(options.httpPort.getValue(), "8080");
}

TEST_F(ParserTest, PresetValuesCountAsSet) {
  ConfigOptions options;
  PrepareConfigOptions(options);
  ASSERT_EQ(Parse(options.table, {"-m", "pw"}).parseOk, 1);
  // keyFileDn was not among the words, yet it is set, to an empty text. isSet therefore cannot
  // tell a preset from a value given on the command line; keyFile has no preset and shows the
  // contrast.
  EXPECT_EQ(options.keyFileDn.isSet(), 1);
  EXPECT_STREQ(options.keyFileDn.getValue(), "");
  EXPECT_STREQ(options.ldapSslPort.getValue(), "636");
  EXPECT_EQ(options.keyFile.isSet(), 0);
  EXPECT_EQ(options.keyFile.getValue(), nullptr);

  ConfigOptions given;
  PrepareConfigOptions(given);
  ASSERT_EQ(Parse(given.table, {"-m", "pw", "-S", "1636", "-N", "cn=key"}).parseOk, 1);
  EXPECT_STREQ(given.ldapSslPort.getValue(), "1636");
  EXPECT_STREQ(given.keyFileDn.getValue(), "cn=key");
}

TEST_F(ParserTest, SilentOptionSetsTheSilentFlagAndCountsNothing) {
  ConfigOptions options;
  PrepareConfigOptions(options);
  // -m is required, but -q does not count, so argCount stays 0 and finishParse does not reach the
  // checks.
  const Outcome outcome = Parse(options.table, {"-q"});
  EXPECT_EQ(outcome.parseOk, 1);
  EXPECT_EQ(outcome.argCount, 0);
  EXPECT_EQ(outcome.errorText, std::nullopt);
  EXPECT_EQ(qx_silent, 1);
  EXPECT_EQ(silent->isSet(), 1);
}

// The start-up asks before the parse whether -q and -? are given: the answer
// must be the parse's own, for every form the parse accepts and never for a
// word the parse takes as another option's value.
TEST_F(ParserTest, SeesAnOptionExactlyWhereTheParseMeetsIt) {
  struct Case {
    std::vector<std::string> words;
    int quiet;
    int usage;
  };
  const Case cases[] = {
      {{}, 0, 0},
      {{"-m", "pw"}, 0, 0},
      {{"-q"}, 1, 0},
      {{"/q"}, 1, 0},
      {{"-m", "pw", "-u", "no", "-q"}, 1, 0},
      {{"-m", "-q"}, 0, 0},  // the password "-q"
      {{"-m", "-q", "-q"}, 1, 0},
      {{"-W", "/q", "-m", "pw"}, 0, 0},
      {{"-qq"}, 0, 0},
      {{"-Q"}, 0, 0},
      {{"q"}, 0, 0},  // not written as a flag
      {{"x-q"}, 0, 0},
      {{"-bogus", "-q"}, 1, 0},  // an unknown word takes no value
      {{"-?"}, 0, 1},
      {{"/?", "-q"}, 1, 1},
      {{"-m", "-?"}, 0, 0},
      {{"-m"}, 0, 0},
  };
  for (const Case& c : cases) {
    ConfigOptions options;
    PrepareConfigOptions(options);
    std::vector<std::string> storage{"znweb_config"};
    storage.insert(storage.end(), c.words.begin(), c.words.end());
    std::vector<char*> argv;
    for (std::string& word : storage) argv.push_back(word.data());
    const int argc = static_cast<int>(argv.size());
    silent = std::make_unique<cliParm>("-q", "\t\t\tSilent mode.  No message boxes only stderr", 1);
    usage = std::make_unique<cliParm>("-?", "\t\t\tPrint this usage", 1);
    cliParmParser parser(options.table, *silent, *usage);
    const std::string words = testing::PrintToString(c.words);
    EXPECT_EQ(parser.sees(*silent, argc, argv.data()), c.quiet) << words;
    EXPECT_EQ(parser.sees(*usage, argc, argv.data()), c.usage) << words;
    qxtest::CaptureOutput([&] { parser.parse(argc, argv.data()); });
    EXPECT_EQ(silent->isSet(), c.quiet) << words << ": the parse disagrees";
    EXPECT_EQ(usage->isSet(), c.usage) << words << ": the parse disagrees";
  }
}

TEST_F(ParserTest, LoneUsageOptionPrintsTheListing) {
  // -q is not counted, so -? still stands alone beside it, in either order.
  for (const std::vector<std::string>& words : {std::vector<std::string>{"-?"}, {"/?", "-q"}, {"-q", "-?"}}) {
    ConfigOptions options;
    PrepareConfigOptions(options);
    const Outcome outcome = Parse(options.table, words);
    // parseOk at 0 with no error text is how a caller can recognise that the listing was printed.
    EXPECT_EQ(outcome.parseOk, 0);
    EXPECT_EQ(outcome.argCount, 0);
    EXPECT_EQ(outcome.errorText, std::nullopt);
    EXPECT_EQ(outcome.output.rfind("\nUsage:  znweb_config   options\n", 0), 0u) << outcome.output;
  }
}

// --- The unconfiguration program's table -----------------------------------

TEST_F(ParserTest, UnconfigurationTable) {
  struct Case {
    std::vector<std::string> words;
    int parseOk;
    std::optional<std::string> errorText;
    int deconfigSet;
  };
  // -deconfig takes no value, so {"-deconfig", "pw"} leaves pw as an unknown word, and the switch
  // stays set although the parse failed. "-d" is refused because names must match in full. With no
  // words nothing is checked, so the missing -m passes.
  const Case cases[] = {
      {{}, 1, std::nullopt, 0},
      {{"-deconfig", "-m", "pw"}, 1, std::nullopt, 1},
      {{"/deconfig", "-m", "pw"}, 1, std::nullopt, 1},
      {{"-m", "pw"}, 1, std::nullopt, 0},
      {{"-deconfig"}, 0, RequiredFlag("m"), 1},
      {{"-deconfig", "pw"}, 0, InvalidFlag("pw"), 1},
      {{"-d", "-m", "pw"}, 0, InvalidFlag("d"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    UnconfigOptions options;
    PrepareUnconfigOptions(options);
    const Outcome outcome = Parse(options.table, c.words, "znweb_unconfig.exe");
    EXPECT_EQ(outcome.parseOk, c.parseOk);
    EXPECT_EQ(outcome.errorText, c.errorText);
    EXPECT_EQ(options.deconfig.isSet(), c.deconfigSet);
    if (c.deconfigSet != 0) {
      EXPECT_STREQ(options.deconfig.getValue(), "deconfig");
    }
  }
}

// --- Option objects on their own -------------------------------------------

TEST_F(ParserTest, RequiredWithPartner) {
  struct Case {
    std::vector<std::string> words;
    std::optional<std::string> errorText;
  };
  // Here -a is required only once -b is set. {"-a", "1"} fails in checkValue for want of -b,
  // {"-c"} passes because -b is unset, and adding -b to it makes the missing -a an error. In
  // {"-c"} the switch raises argCount to 1, without which no check would run.
  const Case cases[] = {
      {{"-a", "1"}, "\nError:  The -b flag is required with the -a flag.\n"},
      {{"-a", "1", "-b", "2"}, std::nullopt},
      {{"-c"}, std::nullopt},
      {{"-c", "-b", "2"}, RequiredFlag("a")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    cliParm a("-a", "value\tneeds b", 0);
    cliParm b("-b", "value\tpartner", 0);
    cliParm other("-c", "\tswitch", 1);
    a.requiredWith = &b;
    a.setRequired(1);
    cliParm* table[] = {&a, &b, &other, nullptr};
    EXPECT_EQ(Parse(table, c.words).errorText, c.errorText);
  }
}

TEST(CliParm, NamesFromTheFlagString) {
  cliParm several("-a|/alpha| b c", "\tdesc", 0);
  int expectsValue = -1;
  EXPECT_STREQ(several.firstName(), "a");
  for (const char* name : {"a", "alpha", "bc"}) {
    expectsValue = -1;
    EXPECT_EQ(several.matches(name, 1, &expectsValue), 1) << name;
    EXPECT_EQ(expectsValue, 1);
  }
  expectsValue = -1;
  EXPECT_EQ(several.matches("a", 0, &expectsValue), 0);
  EXPECT_EQ(several.matches("A", 1, &expectsValue), 0);
  EXPECT_EQ(several.matches("b", 1, &expectsValue), 0);
  EXPECT_EQ(expectsValue, -1) << "untouched without a match";

  cliParm aSwitch("-deconfig", "\tdesc", 1);
  EXPECT_EQ(aSwitch.matches("deconfig", 1, &expectsValue), 1);
  EXPECT_EQ(expectsValue, 0);

  EXPECT_EQ(qxtest::CaptureOutput([&] { several.printUsage(4); }).out, "    -a |-alpha |-bc \tdesc\n");
}

TEST(CliParm, ProgramNameOfTheUsageListing) {
  // The two separators may be mixed. Only dots after the last separator count, and only the last
  // of those starts the extension: "znweb_unconfig.v2.exe" keeps ".v2", and the dot in "tools.d"
  // is ignored.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Program Files\\Hallgard\\bin\\znweb_config.exe", "znweb_config"},
      {"./bin/znweb_config", "znweb_config"},
      {"C:/tools.d/znweb_config", "znweb_config"},
      {"D:/Rt\\bin/znweb_unconfig.v2.exe", "znweb_unconfig.v2"},
      {"znweb_config", "znweb_config"},
      {"", ""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(cliProgramName(path), name) << path;
}

// --- Golden usage listings -------------------------------------------------

TEST_F(ParserTest, ConfigurationUsageListing) {
  ConfigOptions options;
  PrepareConfigOptions(options);
  const Outcome outcome = Parse(options.table, {"-?"}, "C:\\Hallgard\\sendral\\bin\\znweb_config.exe");
  // The listing starts with the parser's own -? and -q, then follows table order. printUsage
  // supplies the indent, the name and one blank; the rest of an option's text, tabs and inner line
  // breaks included, is its description.
  EXPECT_EQ(outcome.output,
            "\nUsage:  znweb_config   options\n"
            "\nOptions:\n"
            "    -? \t\t\tPrint this usage\n"
            "    -q \t\t\tSilent mode.  No message boxes only stderr\n"
            "    -m rkadmin_pwd\tsec_master password\n"
            "    -Z yes|no \t\tUse SSL with LDAP server.\n"
            "    -K keyf \tLDAP SSL keyfile name. Required if\n"
            "\t\t\t-Z specified.\n"
            "    -N keyf_dn \tLDAP SSL keyfile DN. Required if\n"
            "\t\t\t-Z specified.\n"
            "    -W keyf_pwd \tLDAP SSL keyfile password. Required if\n"
            "\t\t\t-Z specified.\n"
            "    -S SSL port \tLDAP SSL server port number. Defaults to 636\n"
            "    -u yes|no \t\tAllow unsecure HTTP access\n"
            "    -r http_port \tPort for unsecure HTTP access\n"
            "    -U yes|no \t\tAllow  HTTPS access\n"
            "    -R https_port \tPort for HTTPS access\n");
}

TEST_F(ParserTest, UnconfigurationUsageListing) {
  UnconfigOptions options;
  PrepareUnconfigOptions(options);
  const Outcome outcome = Parse(options.table, {"-?"}, "C:/Hallgard/sendral/bin/znweb_unconfig.exe");
  EXPECT_EQ(outcome.output,
            "\nUsage:  znweb_unconfig   options\n"
            "\nOptions:\n"
            "    -? \t\t\tPrint this usage\n"
            "    -q \t\t\tSilent mode.  No message boxes only stderr\n"
            "    -deconfig \t\tFor unconfiguration, otherwise uninstall\n"
            "    -m rkadmin_pwd\tsec_master password\n");
}

TEST(ProgramOptions, ProcessWideTablesAreInTableOrder) {
  // Table order is behaviour: it sets the order of the listing and decides which of several bad
  // options is reported.
  const char* const configNames[] = {"m", "Z", "K", "N", "W", "S", "u", "r", "U", "R"};
  for (size_t i = 0; i < std::size(configNames); ++i) {
    ASSERT_NE(configOptions.table[i], nullptr);
    EXPECT_STREQ(configOptions.table[i]->firstName(), configNames[i]);
  }
  // The parser's loops over a table stop at this null entry and have no other measure of its
  // length.
  EXPECT_EQ(configOptions.table[std::size(configNames)], nullptr);
  EXPECT_STREQ(unconfigOptions.table[0]->firstName(), "deconfig");
  EXPECT_STREQ(unconfigOptions.table[1]->firstName(), "m");
  EXPECT_EQ(unconfigOptions.table[2], nullptr);
  EXPECT_STREQ(cliParmSilentOption.firstName(), "q");
  EXPECT_STREQ(cliParmUsageOption.firstName(), "?");
}

}  // namespace
