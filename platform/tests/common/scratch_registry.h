// A registry key of its own for each test: on Linux in a fresh emulated
// machine (QX_SYSTEM_ROOT in a temporary folder), on Windows a unique key
// under SOFTWARE that is removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/random.h"
#include "platform/registry.h"
#include "tests/support/testsupport.h"

class ScratchRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    uint32_t id = 0;
    ASSERT_TRUE(platform::RandomBelow(1000000000u, &id));
    key_ = "SOFTWARE\\QxPlatformTest\\" + std::to_string(id);
    ASSERT_EQ(platform::registry::CreateKey(key_), 0u);
  }
  void TearDown() override { platform::registry::DeleteKeyTree(key_); }

  const std::string& Key() const { return key_; }

  qxtest::TempDir system_;
  qxtest::ScopedEnv root_{"QX_SYSTEM_ROOT", system_.Path()};

 private:
  std::string key_;
};
