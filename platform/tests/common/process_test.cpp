// The process facility's own arguments: passwords hidden from what others
// can see of a running program once it has copied them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/capture.h"
#include "tests/support/testsupport.h"

namespace {

using testing::HasSubstr;
using testing::Not;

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

}  // namespace
