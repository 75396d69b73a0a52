// A registry key of its own for each test: on Linux in a fresh emulated
// machine (QX_SYSTEM_ROOT in a temporary folder), on Windows a unique key
// under SOFTWARE that is removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"
#include "tests/support/testsupport.h"

class ScratchRegistry : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(platform::registry::CreateKey(key_, platform::registry::View::Native), 0u); }
  void TearDown() override { platform::registry::DeleteKeyTree(key_, platform::registry::View::Native); }

  const std::string& Key() const { return key_; }

  qxtest::TempDir system_;
  qxtest::ScopedEnv root_{"QX_SYSTEM_ROOT", system_.Path()};

 private:
  const std::string key_ = qxtest::UniqueKeyName("SOFTWARE\\QxPlatformTest\\");
};
