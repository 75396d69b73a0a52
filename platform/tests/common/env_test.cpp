// The environment on both platforms: an empty value is no value, whether the
// process was handed one or a caller sets one.
#include "platform/env.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/native/env_native.h"

namespace {

constexpr const char* kVariable = "QX_PLATFORM_TEST_VAR";

// Leaves the variable unset before and after each case.
class Env : public ::testing::Test {
 protected:
  void SetUp() override { platform::env::detail::WriteVariable(kVariable, std::nullopt); }
  void TearDown() override { platform::env::detail::WriteVariable(kVariable, std::nullopt); }
};

}  // namespace

TEST_F(Env, SetGetAndUnset) {
  platform::env::Set(kVariable, std::string("x y"));
  EXPECT_EQ(platform::env::Get(kVariable), "x y");
  platform::env::Set(kVariable, std::nullopt);
  EXPECT_EQ(platform::env::Get(kVariable), std::nullopt);
}

// Windows keeps no empty variables in the C runtime's copy, so an empty text
// removes the variable on both platforms.
TEST_F(Env, EmptyTextRemovesTheVariable) {
  platform::env::Set(kVariable, std::string("x"));
  platform::env::Set(kVariable, std::string());
  EXPECT_EQ(platform::env::Get(kVariable), std::nullopt);
}

// For each value: what Get gives while the process holds it (as a parent may
// hand it down), and what the process holds (what children inherit) once Set
// put it. An empty value is no value either way.
TEST_F(Env, AnEmptyValueIsNoValue) {
  struct Case {
    const char* name;
    std::optional<std::string> value;
    std::optional<std::string> meant;
  };
  const Case cases[] = {
      {"unset", std::nullopt, std::nullopt},
      {"empty", std::string(), std::nullopt},
      {"blank", std::string(" "), std::string(" ")},
      {"text", std::string("x y"), std::string("x y")},
  };
  for (const Case& c : cases) {
    platform::env::detail::WriteVariable(kVariable, c.value);
    EXPECT_EQ(platform::env::Get(kVariable), c.meant) << c.name << ", held";
    platform::env::detail::WriteVariable(kVariable, std::string("before"));
    platform::env::Set(kVariable, c.value);
    EXPECT_EQ(platform::env::detail::ReadVariable(kVariable), c.meant) << c.name << ", set";
  }
}
