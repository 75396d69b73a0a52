/*
 * Builds command lines from printf-like formats and splits them back into arguments. The main
 * check is that round trip: awkward values go into the slots of several formats, and splitting
 * must return each one whole. The same expected lists are held against the system's parser, so the
 * builder and the project's splitter cannot merely share a mistake. Other tests pin the exact text
 * for ordinary values, the masking of secrets and the refusal of program paths that cannot be
 * written.
 */
#include "qxsetup/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"

namespace {

using Args = std::vector<std::string>;

// Values that could split an argument, end a quote early or be mistaken for
// something else if they were pasted into a line as they stand.
const std::vector<std::string> kHostileValues = {
    "",
    "plain",
    "two words",
    "tab\there",
    "say \"hi\"",
    "\"",
    "\"\"",
    "trailing\\",
    "trailing\\\\",
    "C:\\Program Files\\Rt\\",
    "back\\\"quote",
    "\\\\server\\share",
    "-P",
    "--evil=1",
    "a&b|c;d$(e)`f`",
    "& del /q *",
    "%PATH%",
    " lead and trail ",
    "ends with quote\"",
    "\\",
};

// The argument every slot of the format should deliver for `value`.
struct SlotCase {
  const char* format;
  // A plain function pointer is enough, since the lambdas in the table capture nothing. The
  // program folder comes separately because it fills the first slot alone.
  Args (*expected)(const std::string& program, const std::string& value);
};

// The formats differ in the kind of slot they offer: bare, quoted, quoted with more text behind
// the value, and bare in the middle of an argument. A value needs different escaping in each.
const SlotCase kSlotCases[] = {
    {"\"%s/sbin/rkconf.exe\" -f \"%s\" setentry ldap ssl-keyfile-pwd %s",
     [](const std::string& p, const std::string& v) {
       return Args{p + "/sbin/rkconf.exe", "-f", v, "setentry", "ldap", "ssl-keyfile-pwd", v};
     }},
    {"\"%s/sbin/rkconf.exe\" -f \"%s\" setentry ldap ssl-keyfile \"%s\" ",
     [](const std::string& p, const std::string& v) {
       // The format ends in a blank after the closing quote, which must not yield an extra empty
       // argument.
       return Args{p + "/sbin/rkconf.exe", "-f", v, "setentry", "ldap", "ssl-keyfile", v};
     }},
    {"\"%s/sbin/rkconf.exe\" -f \"%s\" setentry server server-root \"%s/www\"",
     [](const std::string& p, const std::string& v) {
       // Text follows the value inside the quotes, so a trailing backslash is not next to the
       // closing quote and needs no doubling: "trailing\" becomes "trailing\/www".
       return Args{p + "/sbin/rkconf.exe", "-f", v, "setentry", "server", "server-root", v + "/www"};
     }},
    {"\"%s\\sbin\\LedraInit.exe\" -U -u \"%s\" -p %s -e cn=%s,cn=SecurityDaemons,secAuthority=%s",
     [](const std::string& p, const std::string& v) {
       // The last argument takes the value twice amid fixed text: "two words" must give the single
       // argument "cn=two words,cn=SecurityDaemons,secAuthority=two words".
       return Args{p + "\\sbin\\LedraInit.exe",
                   "-U",
                   "-u",
                   v,
                   "-p",
                   v,
                   "-e",
                   "cn=" + v + ",cn=SecurityDaemons,secAuthority=" + v};
     }},
};

// The blank in the path makes the program token depend on its quotes.
const std::string kProgramDir = "C:\\Program Files\\Orvelle Runtime";

qx::CommandLine Fill(const SlotCase& slot, const std::string& value) {
  // The longest format has five slots, one for the folder and four for the value. Shorter formats
  // leave the surplus unused.
  return qx::BuildCommandLine(slot.format, {{kProgramDir}, {value}, {value}, {value}, {value}});
}

TEST(BuildCommandLine, EveryHostileValueArrivesAsTheOneArgumentItsSlotMeant) {
  for (const auto& slot : kSlotCases) {
    for (const auto& value : kHostileValues) {
      const auto built = Fill(slot, value);
      // Whole lists are compared, so a lost or added argument fails as surely as a changed one.
      EXPECT_EQ(platform::process::SplitCommandLine(built.line), slot.expected(kProgramDir, value))
          << "format: " << slot.format << "\nvalue: [" << value << "]\nline: " << built.line;
    }
  }
}

// The system's own parser (CommandLineToArgvW where there is one) must read
// every line the same way.
TEST(BuildCommandLine, TheSystemsOwnParserReadsTheSameArguments) {
  for (const auto& slot : kSlotCases) {
    for (const auto& value : kHostileValues) {
      const auto built = Fill(slot, value);
      EXPECT_EQ(platform::process::SystemArguments(built.line), slot.expected(kProgramDir, value))
          << "format: " << slot.format << "\nvalue: [" << value << "]\nline: " << built.line;
    }
  }
}

// The program token ends where the system ends it: at the closing quote of
// a quoted token, at the first blank or tab of any other.
TEST(SplitCommandLine, TheProgramTokenEndsWhereTheSystemEndsIt) {
  // In the fifth case the closing quote ends the program, so b starts a new argument although no
  // blank precedes it. In the sixth the program is unquoted: its quote is an ordinary character
  // and the blank ends it, giving C:\a"b, while the rest, c"d, follows the argument rules and
  // gives cd.
  const struct {
    const char* line;
    Args expected;
  } cases[] = {
      {"\"C:\\Program Files\\x.exe\" -p", {"C:\\Program Files\\x.exe", "-p"}},
      {"C:\\Srv\\x.exe -p", {"C:\\Srv\\x.exe", "-p"}},
      {"C:\\Send\tral\\x.exe", {"C:\\Send", "ral\\x.exe"}},
      {"\"C:\\Send\tral\\x.exe\"", {"C:\\Send\tral\\x.exe"}},
      {"\"C:\\a\"b c", {"C:\\a", "b", "c"}},
      {"C:\\a\"b c\"d", {"C:\\a\"b", "cd"}},
      {"\"C:\\unclosed x", {"C:\\unclosed x"}},
      {"C:\\dir\\\\ x", {"C:\\dir\\\\", "x"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::process::SplitCommandLine(c.line), c.expected) << c.line;
    EXPECT_EQ(platform::process::SystemArguments(c.line), c.expected) << c.line;
  }
}

TEST(BuildCommandLine, OrdinaryValuesGiveThePlainFormattedLine) {
  // No value is flagged secret, so both copies must be equal, even for the "pw" after -p: masking
  // follows the flag, not the option. The folder "C:\Rt\" keeps its backslash next to the format's
  // own, since the program token has no escapes, and "%%" gives one percent sign.
  const struct {
    qx::CommandLine built;
    const char* expected;
  } cases[] = {
      {qx::BuildCommandLine("\"%s/sbin/rkconf.exe\" -f \"%s\" setentry server http-port %s",
                            {{"C:/Program Files/Rt"}, {"C:/Srv/etc/sendrald.conf"}, {"8080"}}),
       "\"C:/Program Files/Rt/sbin/rkconf.exe\" -f \"C:/Srv/etc/sendrald.conf\" setentry server http-port 8080"},
      {qx::BuildCommandLine("\"%s/bin/tlsbind.exe\" -unconfig -f \"%s\" -n \"sendrald/%s\" -A sec_master",
                            {{"C:\\Rt"}, {"C:\\Srv\\etc\\sendrald.conf"}, {"host1"}}),
       "\"C:\\Rt/bin/tlsbind.exe\" -unconfig -f \"C:\\Srv\\etc\\sendrald.conf\" -n \"sendrald/host1\" -A sec_master"},
      {qx::BuildCommandLine("\"%s\\sbin\\LedraInit.exe\" -D -u \"%s\" -p %s -n %s -q",
                            {{"C:\\Rt\\"}, {"cn=SecurityMaster,secauthority=Default"}, {"pw"}, {"sendrald-host1"}}),
       "\"C:\\Rt\\\\sbin\\LedraInit.exe\" -D -u \"cn=SecurityMaster,secauthority=Default\" -p pw -n sendrald-host1 -q"},
      {qx::BuildCommandLine("100%% \"%s\"", {{"done"}}), "100% \"done\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.built.line, c.expected);
    EXPECT_EQ(c.built.masked, c.expected);
  }
}

TEST(BuildCommandLine, TheMaskedCopyCarriesStarsForEverySecretOnly) {
  const auto built = qx::BuildCommandLine("\"%s/bin/tlsbind.exe\" -config -n \"sendrald/%s\" -P \"%s\" -S %s",
                                          {{"C:/Rt"}, {"host1"}, {"adm \"pw\"", true}, {"Gen3rated", true}});
  // Six stars stand for either secret, so the length does not show; the quotes that belong to the
  // format stay.
  EXPECT_EQ(built.masked, "\"C:/Rt/bin/tlsbind.exe\" -config -n \"sendrald/host1\" -P \"******\" -S ******");
  // The real line must still deliver both secrets in full, with the inner quotes of the first
  // restored.
  EXPECT_EQ(platform::process::SplitCommandLine(built.line),
            (Args{"C:/Rt/bin/tlsbind.exe", "-config", "-n", "sendrald/host1", "-P", "adm \"pw\"", "-S", "Gen3rated"}));
  // Searching for the bare "pw" finds a leak even if escaping had changed the quotes around it.
  EXPECT_EQ(built.masked.find("pw"), std::string::npos);
  EXPECT_EQ(built.masked.find("Gen3rated"), std::string::npos);
}

// The program token knows no escapes: a value that would move its end must
// not start anything.
TEST(BuildCommandLine, AProgramPathThatCannotBeWrittenLeavesBothLinesEmpty) {
  // A quoted token ends at the next quote, so a folder holding one is unusable there. An unquoted
  // token ends at the first blank, so "C:/Program Files/Rt" would start "C:/Program".
  const struct {
    const char* format;
    const char* dir;
    bool usable;
  } cases[] = {
      {"\"%s/sbin/tlsprobe.exe\" -ping", "C:/Program Files/Rt", true},
      {"\"%s/sbin/tlsprobe.exe\" -ping", "C:/Rt\" -evil \"", false},
      {"%s/sbin/tlsprobe.exe -ping", "C:/Rt", true},
      {"%s/sbin/tlsprobe.exe -ping", "C:/Program Files/Rt", false},
  };
  for (const auto& c : cases) {
    const auto built = qx::BuildCommandLine(c.format, {{c.dir}});
    EXPECT_EQ(!built.line.empty(), c.usable) << c.dir;
    // The two copies must be empty together, so that a refused command is not shown as if it
    // existed.
    EXPECT_EQ(built.line.empty(), built.masked.empty());
    // An empty line splits into no arguments, so taking element 0 is valid only for the usable
    // cases.
    if (c.usable) {
      EXPECT_EQ(platform::process::SplitCommandLine(built.line)[0], std::string(c.dir) + "/sbin/tlsprobe.exe");
    }
  }
}

TEST(SplitCommandLine, FollowsTheWindowsRules) {
  // Backslashes count only before a quote: a pair gives one and the quote keeps its role, so a\\"b
  // c" reads as a\b c, while an odd one left over makes the quote literal, so a\\\"b reads as
  // a\"b. A doubled quote inside quotes gives one quote.
  const struct {
    const char* line;
    Args expected;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  prog \t a  ", {"prog", "a"}},
      {"\"C:\\Program Files\\x.exe\" \"a b\"", {"C:\\Program Files\\x.exe", "a b"}},
      {"C:\\dir\\x.exe a\\\\b", {"C:\\dir\\x.exe", "a\\\\b"}},
      {"p \"a\\\"b\"", {"p", "a\"b"}},
      {"p a\\\\\"b c\"", {"p", "a\\b c"}},
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},
      {"p \"\"", {"p", ""}},
      {"p \"a\"\"b\"", {"p", "a\"b"}},
      {"p x\"y z\"w", {"p", "xy zw"}},
      {"", {}},
  };
  // Only the project's splitter is asked here: for an empty line CommandLineToArgvW gives the
  // running program's path, not an empty list.
  for (const auto& c : cases) EXPECT_EQ(platform::process::SplitCommandLine(c.line), c.expected) << c.line;
}

}  // namespace
