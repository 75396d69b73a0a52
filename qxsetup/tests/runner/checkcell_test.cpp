#include "qxsetup/checkcell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/net.h"
#include "qxsetup/runcmd.h"
#include "sandbox/lib/sandbox.h"
#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;

// A runtime folder whose path holds a blank, with the stand-in probe in its
// sbin folder; the probe logs its arguments below the same temporary folder.
class CheckCellTest : public ::testing::Test {
 protected:
  CheckCellTest() : sandbox_("QX_SANDBOX", dir_.Path()), runtime_(dir_.Path() + "/Orvelle Runtime") {
    fs::create_directories(fs::path(runtime_) / "sbin");
    fs::create_directories(fs::path(dir_.Path()) / "logs");
    // Copying does not create folders, so sbin has to exist by now.
    fs::copy_file(fs::path(qxtest::BinDir()) / "tlsprobe.exe", fs::path(runtime_) / "sbin" / "tlsprobe.exe");
    // Shortens the runner's round from 2000 to 10 milliseconds to keep the tests quick. The
    // setting outlives the fixture, so the destructor puts 2000 back.
    SetRunCommandRound(std::chrono::milliseconds(10));
  }
  ~CheckCellTest() override { SetRunCommandRound(std::chrono::milliseconds(2000)); }

  std::vector<std::vector<std::string>> ProbeRuns() const { return sandbox::LoggedRuns(dir_.Path(), "tlsprobe.exe"); }

  // Declared first because members are initialized in this order and both sandbox_ and runtime_
  // are built from its path.
  qxtest::TempDir dir_;
  qxtest::ScopedEnv sandbox_;
  std::string runtime_;
};

TEST_F(CheckCellTest, AnAnsweringServerGivesOneThroughAPathWithABlank) {
  // Port 0 lets the system pick a free port. The listener lives to the end of the test, so the
  // probe finds it open.
  const auto listener = platform::net::Listener::Open("127.0.0.1", 0);
  ASSERT_TRUE(listener);
  const std::string port = std::to_string(listener->Port());
  EXPECT_EQ(CheckCell(runtime_.c_str(), "127.0.0.1", port.c_str()), 1);
  const auto runs = ProbeRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], (std::vector<std::string>{"-ping", "-h", "127.0.0.1", "-p", port}));
}

TEST_F(CheckCellTest, NoListenerGivesZero) {
  uint16_t port = 0;
  {
    const auto listener = platform::net::Listener::Open("127.0.0.1", 0);
    ASSERT_TRUE(listener);
    // Closing the listener at the end of this block leaves a port number on which it no longer
    // listens.
    port = listener->Port();
  }
  EXPECT_EQ(CheckCell(runtime_.c_str(), "127.0.0.1", std::to_string(port).c_str()), 0);
  // The logged run shows that the 0 came from a probe that found no server, not from one that
  // never started.
  EXPECT_EQ(ProbeRuns().size(), 1u);
}

TEST_F(CheckCellTest, AMissingProbeGivesZero) {
  // This runtime has no sbin folder, so there is no program to start.
  const std::string empty = dir_.Path() + "/empty runtime";
  fs::create_directories(empty);
  EXPECT_EQ(CheckCell(empty.c_str(), "127.0.0.1", "1"), 0);
}

TEST_F(CheckCellTest, AnAbsentHostOrPortRunsNothing) {
  EXPECT_EQ(CheckCell(runtime_.c_str(), nullptr, "7135"), 0);
  EXPECT_EQ(CheckCell(runtime_.c_str(), "127.0.0.1", nullptr), 0);
  EXPECT_EQ(CheckCell(nullptr, "127.0.0.1", "7135"), 0);
  // The fixture's probe is in place and could have run, so the empty log shows the check stopped
  // before starting it.
  EXPECT_TRUE(ProbeRuns().empty());
}

// A host name holding a blank stays one argument and cannot add options.
TEST_F(CheckCellTest, AHostileHostStaysOneArgument) {
  EXPECT_EQ(CheckCell(runtime_.c_str(), "127.0.0.1 -p 1", "1"), 0);
  const auto runs = ProbeRuns();
  // The odd host is quoted, not refused: the probe still runs once.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], (std::vector<std::string>{"-ping", "-h", "127.0.0.1 -p 1", "-p", "1"}));
}

}  // namespace
