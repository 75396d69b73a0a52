// Helpers shared by the test suites.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/msgbox.h"
#include "platform/registry.h"

namespace qxtest {

// A fresh folder under the system's temporary folder, removed with its
// content on destruction. Path() is in the host's native form.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  // Writes a file below the folder (parents created), returns its path.
  std::string Write(const std::string& relative, const std::string& content) const;

 private:
  std::string path_;
};

// Sets (or, with an empty optional, unsets) an environment variable for the
// life of the object, then restores the old value.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Records every message box instead of showing it, answering each with
// `answer`; restores the real box on destruction.
class BoxRecorder {
 public:
  explicit BoxRecorder(platform::msgbox::Answer answer = platform::msgbox::Answer::Ok);
  ~BoxRecorder();
  const std::vector<platform::msgbox::Box>& Boxes() const { return boxes_; }

 private:
  std::vector<platform::msgbox::Box> boxes_;
};

// Where the service manager keeps the configuration of the service RKWeb
// (on Linux in the emulated registry).
constexpr const char* kServiceKey = "SYSTEM\\CurrentControlSet\\Services\\RKWeb";

// A registry key name that no other test uses: `stem` and a random number.
std::string UniqueKeyName(const std::string& stem);

// Whether the registry keeps its two views of SOFTWARE apart (64-bit
// Windows), found by a probe key created in the other view and looked for in
// the own one. Where it does not, the views name the same keys.
bool SeparateRegistryViews();

// A fresh machine for each test: on Linux an emulated one in a temporary
// folder, on Windows the test prefix's registry with the server's and the
// runtime's keys made afresh (and removed afterwards).
class FreshMachine : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  TempDir system_;
  ScopedEnv root_{"QX_SYSTEM_ROOT", system_.Path()};
};

// What a call printed: its result, standard output and standard error.
struct Printed {
  int result = 0;  // 0 for a call that returns nothing
  std::string out;
  std::string err;
};

// Captures what is written to standard output and standard error (or to one
// of them) from construction until Take(); what is not taken is dropped when
// the capture ends. A stream has one capture at a time. gtest reports failed
// assertions on standard output, so a capture that spans assertions takes
// standard error alone.
class OutputCapture {
 public:
  enum class Streams { kBoth, kStdout, kStderr };
  explicit OutputCapture(Streams streams = Streams::kBoth);
  ~OutputCapture();
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;
  // What was written since construction (nothing for a stream not
  // captured); ends the capture.
  Printed Take();

 private:
  bool out_;
  bool err_;
};

// Runs one call with standard output and standard error captured.
template <typename Call>
Printed CaptureOutput(Call call) {
  OutputCapture capture;
  if constexpr (std::is_void_v<std::invoke_result_t<Call&>>) {
    call();
    return capture.Take();
  } else {
    const int result = call();
    Printed printed = capture.Take();
    printed.result = result;
    return printed;
  }
}

// Whether a call compiles with arguments of the types A..., found at compile
// time. `Call` names the call's type, for example
//   template <class... A> using ReadCall = decltype(Read(std::declval<A>()...));
template <template <class...> class Call, class Void, class... A>
struct Compiles : std::false_type {};
template <template <class...> class Call, class... A>
struct Compiles<Call, std::void_t<Call<A...>>, A...> : std::true_type {};
template <template <class...> class Call, class... A>
inline constexpr bool kCompiles = Compiles<Call, void, A...>::value;

// Whether the call must name its registry view: it does not compile with the
// arguments A... alone, and does with a view after them (which keeps the
// check from holding for a call that compiles in no way at all).
template <template <class...> class Call, class... A>
inline constexpr bool kNeedsView = !kCompiles<Call, A...> && kCompiles<Call, A..., platform::registry::View>;

// The folder of the built programs and tools (QX_BIN_DIR, set by ctest).
std::string BinDir();
// The source tree (QX_SOURCE_DIR, set by ctest).
std::string SourceDir();

}  // namespace qxtest
