// The process facility's own arguments: passwords hidden from what others
// can see of a running program once it has copied them.
#include "platform/process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/capture.h"
#include "tests/support/testsupport.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// The words of a value, split at blanks and quotes; short ones (which the
// probe's own name or paths may hold) left out.
std::vector<std::string> Pieces(const std::string& value) {
  std::vector<std::string> pieces;
  std::string piece;
  for (const char c : value + " ") {
    if (c == ' ' || c == '"') {
      if (piece.size() >= 3) pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  return pieces;
}

TEST(HideArguments, HiddenValuesLeaveEveryVisibleCopyAndTheSplitStays) {
  const std::string probe = "\"" + qxtest::BinDir() + "/qx-argument-probe\"";
  const auto run = platform::capture::Run(probe + " -m \"Pass word\\\"7\" -q -m Plain-Secret-2 -W kept");
  ASSERT_TRUE(run.has_value());
  std::string out = run->out;
  out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());  // Windows' text mode
  EXPECT_EQ(run->exitCode, 0u) << run->err;
  EXPECT_THAT(out, HasSubstr("seen: "));
  EXPECT_THAT(out, Not(HasSubstr("Pass word"))) << out;
  EXPECT_THAT(out, Not(HasSubstr("Plain-Secret-2"))) << out;
  EXPECT_THAT(out, HasSubstr("kept")) << "only the values asked for are hidden";
  // The line still splits into the same words, the hidden ones all "x".
  EXPECT_THAT(out,
              testing::ContainsRegex("arg: -m\narg: x+\narg: -q\narg: -m\narg: xxxxxxxxxxxxxx\narg: -W\narg: kept\n"))
      << out;
}

// Doubled quotes inside quotes split differently from what a reader might
// guess; whatever the system made of them, every piece of each "-m" value
// it gave the program stays out of sight, and the split keeps its length.
TEST(HideArguments, QuotesInRunsHideTheWholeValueTheProgramWasGiven) {
  const std::string probe = "\"" + qxtest::BinDir() + "/qx-argument-probe\"";
  for (const std::string arguments : {" -m \"Se\"\"cret\" Tail-Part -W kept", " -m \"Aaa\"\"\"Bbb Ccc\" -q kept",
                                      " -m \"Ddd\"\"\"\" Eee -W kept", " -m Fff\"\"Ggg Hhh -W kept"}) {
    const std::vector<std::string> given = platform::process::SystemArguments(probe + arguments);
    const auto run = platform::capture::Run(probe + arguments);
    ASSERT_TRUE(run.has_value()) << arguments;
    EXPECT_EQ(run->exitCode, 0u) << run->err;
    std::string seen;
    std::string out = run->out;
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    for (std::size_t at = out.find("seen: "); at != std::string::npos; at = out.find("seen: ", at + 1)) {
      seen += out.substr(at, out.find('\n', at) - at) + "\n";
    }
    for (std::size_t i = 1; i + 1 < given.size(); ++i) {
      if (given[i] != "-m") continue;
      for (const std::string& piece : Pieces(given[i + 1])) {
        EXPECT_THAT(seen, Not(HasSubstr(piece))) << arguments << ": the value " << given[i + 1] << " shows";
      }
    }
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n') - std::count(seen.begin(), seen.end(), '\n'),
              static_cast<long>(given.size()))
        << arguments << ": the hidden line splits into other words\n"
        << out;
  }
}

}  // namespace
