// The process facility's own arguments: passwords hidden from what others
// can see of a running program once it has copied them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
  EXPECT_EQ(run->exitCode, 0u) << run->err;
  EXPECT_THAT(run->out, HasSubstr("seen: "));
  EXPECT_THAT(run->out, Not(HasSubstr("Pass word"))) << run->out;
  EXPECT_THAT(run->out, Not(HasSubstr("Plain-Secret-2"))) << run->out;
  EXPECT_THAT(run->out, HasSubstr("kept")) << "only the values asked for are hidden";
  // The line still splits into the same words, the hidden ones all "x".
  EXPECT_THAT(run->out,
              testing::ContainsRegex("arg: -m\narg: x+\narg: -q\narg: -m\narg: xxxxxxxxxxxxxx\narg: -W\narg: kept\n"))
      << run->out;
}

}  // namespace
