// Shared fixture of the authorization tests: a fresh fake administration
// library, standard error captured, and a check that every response and
// group object handed out was released exactly once.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "config/tests/fake/fakeadmin.h"
#include "tests/support/testsupport.h"

class AdminTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakeadmin::Reset();
    stderr_.emplace(qxtest::OutputCapture::Streams::kStderr);
  }

  void TearDown() override {
    stderr_.reset();
    EXPECT_EQ(fakeadmin::LiveObjects(), 0) << "a response or group object was not released";
    EXPECT_EQ(fakeadmin::UnknownFrees(), 0) << "an object was released twice";
  }

  // What was written to standard error so far; ends the capture.
  std::string Stderr() { return stderr_->Take().err; }

  qxadmin_context* context_ = fakeadmin::TheContext();

 private:
  std::optional<qxtest::OutputCapture> stderr_;
};
