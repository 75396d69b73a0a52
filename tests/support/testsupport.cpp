#include "tests/support/testsupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/env.h"
#include "platform/registry.h"
#include "qxsetup/keys.h"

namespace qxtest {

namespace fs = std::filesystem;

OutputCapture::OutputCapture(Streams streams) : out_(streams != Streams::kStderr), err_(streams != Streams::kStdout) {
  if (out_) ::testing::internal::CaptureStdout();
  if (err_) ::testing::internal::CaptureStderr();
}

OutputCapture::~OutputCapture() { Take(); }

Printed OutputCapture::Take() {
  Printed printed;
  if (out_) printed.out = ::testing::internal::GetCapturedStdout();
  if (err_) printed.err = ::testing::internal::GetCapturedStderr();
  out_ = false;
  err_ = false;
  return printed;
}

void FreshMachine::SetUp() {
  platform::registry::DeleteKeyTree(qx::kServerKey, platform::registry::View::Native);
  platform::registry::DeleteKeyTree(qx::kRuntimeKey, platform::registry::View::Native);
  ASSERT_EQ(platform::registry::CreateKey(qx::kServerKey, platform::registry::View::Native), 0u);
  ASSERT_EQ(platform::registry::CreateKey(qx::kRuntimeKey, platform::registry::View::Native), 0u);
}

void FreshMachine::TearDown() {
  platform::registry::DeleteKeyTree(qx::kServerKey, platform::registry::View::Native);
  platform::registry::DeleteKeyTree(qx::kRuntimeKey, platform::registry::View::Native);
}

TempDir::TempDir() {
  std::random_device rd;
  for (;;) {
    fs::path candidate = fs::temp_directory_path() / ("qxtest-" + std::to_string(rd()));
    std::error_code ec;
    // True only when this call made the folder: an existing one is not adopted, and the loop draws
    // another number.
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate.string();
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form reports failure without throwing, which a destructor must not do.
  fs::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& relative, const std::string& content) const {
  fs::path target = fs::path(path_) / relative;
  fs::create_directories(target.parent_path());
  // Binary mode keeps "\n" from becoming "\r\n" on Windows.
  std::ofstream out(target, std::ios::binary);
  out << content;
  return target.string();
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
  // Read before the new value is set; an empty result makes the destructor unset the variable
  // again.
  old_ = platform::env::Get(name_);
  platform::env::Set(name_, value);
}

ScopedEnv::~ScopedEnv() { platform::env::Set(name_, old_); }

BoxRecorder::BoxRecorder(platform::msgbox::Answer answer) {
  // The callback holds this object's address, so the destructor has to take it out.
  platform::msgbox::SetRecorder([this, answer](const platform::msgbox::Box& box) {
    boxes_.push_back(box);
    return answer;
  });
}

BoxRecorder::~BoxRecorder() { platform::msgbox::SetRecorder(nullptr); }

std::string UniqueKeyName(const std::string& stem) { return stem + std::to_string(std::random_device()()); }

bool SeparateRegistryViews() {
  using platform::registry::View;
  const std::string probe = UniqueKeyName("SOFTWARE\\QxViewProbe");
  if (platform::registry::CreateKey(probe, View::Other) != 0) return false;
  // A key made in one view but visible in the other means both name the same place, hence false.
  const bool separate = !platform::registry::KeyExists(probe, View::Native);
  platform::registry::DeleteKeyTree(probe, View::Other);
  return separate;
}

std::string BinDir() {
  const char* dir = std::getenv("QX_BIN_DIR");
  return dir != nullptr ? dir : "";
}

std::string SourceDir() {
  const char* dir = std::getenv("QX_SOURCE_DIR");
  return dir != nullptr ? dir : "";
}

}  // namespace qxtest
