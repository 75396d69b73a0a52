// Runs killed while a tool hangs, as an installer kills a run it gave up on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "platform/process.h"
#include "tests/e2e/sandbox_fixture.h"

namespace e2e {
namespace {

using platform::process::WaitResult;

const std::string kPw = "-m " + kAdminPassword;

struct KilledRunCase {
  const char* name;
  const char* program;
  std::string args;
  bool configuredBefore;  // the run needs a configured server to reach the tool
  friend void PrintTo(const KilledRunCase& c, std::ostream* os) { *os << c.name; }
};

// The process id of the hanging tlsbind.exe once it hangs, waiting on the
// program between looks; an empty optional when the program ended first or
// never got there in a generous while.
std::optional<uint32_t> HangingTool(const Sandbox& sandbox, platform::process::Process& run) {
  for (int look = 0; look < 1200; ++look) {
    if (const auto pid = sandbox.Read("logs/tlsbind.exe.pid")) {
      return static_cast<uint32_t>(std::strtoul(pid->c_str(), nullptr, 10));
    }
    if (run.Wait(std::chrono::milliseconds(100)) != WaitResult::Running) return std::nullopt;
  }
  return std::nullopt;
}

class KilledRunTest : public ::testing::TestWithParam<KilledRunCase> {};

// Left running, the tool would finish its work beside the recovery and
// leave key files and the server's identity behind while the state reads
// "No".
TEST_P(KilledRunTest, TheHangingToolEndsWithTheKilledProgram) {
  const KilledRunCase& c = GetParam();
  Sandbox sandbox;
  if (c.configuredBefore) {
    ASSERT_EQ(sandbox.Config(kPw + " -q").exitCode, 0u);
  }
  sandbox.Control("tlsbind.exe", "sleep_ms=60000\n");

  auto run = sandbox.Start(c.program, c.args);
  ASSERT_TRUE(run.has_value()) << c.program << " could not be started";
  const std::optional<uint32_t> tool = HangingTool(sandbox, *run);
  ASSERT_TRUE(tool.has_value()) << c.program << " never reached tlsbind.exe";
  ASSERT_TRUE(run->Terminate());
  ASSERT_EQ(run->Wait(std::chrono::seconds(30)), WaitResult::Ended);

  EXPECT_EQ(platform::process::WaitForProcessId(*tool, std::chrono::seconds(1)), WaitResult::Ended)
      << "tlsbind.exe outlived the killed " << c.program;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, KilledRunTest,
    ::testing::Values(KilledRunCase{"Configuration", "znweb_config", kPw + " -q", false},
                      KilledRunCase{"Deconfiguration", "znweb_unconfig", "-deconfig " + kPw + " -q", true}),
    [](const ::testing::TestParamInfo<KilledRunCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
