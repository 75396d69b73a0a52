#include "qxsetup/runcmd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/syserror.h"
#include "qxsetup/cmdline.h"
#include "tests/support/testsupport.h"

namespace {

// Preset in exitCode before a run, so that finding it unchanged proves nothing was written there.
// No tool here is asked to end with 4242.
constexpr unsigned long kUntouched = 4242;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Verbose mode on (its marker in a private TEMP), every box recorded, and a
// short waiting round so a slow tool costs no real seconds.
class RunCommandTest : public ::testing::Test {
 protected:
  // dir_ is declared before temp_, so its path exists when TEMP is set, and temp_ is destroyed
  // before the directory it points to.
  RunCommandTest() : temp_("TEMP", dir_.Path()) {
    dir_.Write("qx_verbose", "");
    SetRunCommandRound(std::chrono::milliseconds(10));
  }
  // The round length is not a member and would otherwise stay at 10 ms after the fixture is gone.
  ~RunCommandTest() override { SetRunCommandRound(std::chrono::milliseconds(2000)); }

  // args is appended as it stands, so the caller must quote it where needed. The blank ending the
  // format separates it from the program.
  static std::string Tool(const std::string& args) {
    return qx::BuildCommandLine("\"%s/qxtest-exit.exe\" ", {{qxtest::BinDir()}}).line + args;
  }

  int Run(const std::string& line, unsigned long* exitCode, const char* display = nullptr) {
    return RunCommand(line.c_str(), exitCode, nullptr, nullptr, nullptr, display);
  }

  qxtest::TempDir dir_;
  qxtest::ScopedEnv temp_;
  qxtest::BoxRecorder boxes_;
};

TEST_F(RunCommandTest, AMissingProgramGivesZeroLeavesTheExitCodeAndShowsNoBox) {
  unsigned long exitCode = kUntouched;
  const std::string line = "\"" + dir_.Path() + "/no-such-tool.exe\" -x";
  EXPECT_EQ(Run(line, &exitCode), 0);
  EXPECT_EQ(exitCode, kUntouched);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// The runner itself reports a tool that cannot be started, once, naming the
// program (never the rest of the line, which may hold a password) and the
// system's reason with its inserts filled.
TEST_F(RunCommandTest, AProgramThatCannotStartIsReportedOnceWithTheSystemsReason) {
  unsigned long exitCode = kUntouched;
  const std::string program = dir_.Path() + "/no-such-tool.exe";
  const qxtest::Printed missing =
      qxtest::CaptureOutput([&] { return Run("\"" + program + "\" -P secret", &exitCode); });
  EXPECT_EQ(missing.result, 0);
  const std::string& err = missing.err;
  EXPECT_EQ(RunCommandError(), platform::kErrorFileNotFound);
  std::string reason = platform::SystemErrorText(platform::kErrorFileNotFound).value_or("");
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  EXPECT_EQ(err, "cannot start \"" + program + "\": " + reason + "\n");

  const std::string garbage = dir_.Path() + "/not-a-program.exe";
  dir_.Write("not-a-program.exe", "neither a program nor a script\n");
  const qxtest::Printed notAProgram =
      qxtest::CaptureOutput([&] { return Run("\"" + garbage + "\" -P secret", &exitCode); });
  EXPECT_EQ(notAProgram.result, 0);
  const std::string& garbageErr = notAProgram.err;
  EXPECT_EQ(garbageErr.rfind("cannot start \"" + garbage + "\": ", 0), 0u) << garbageErr;
  EXPECT_EQ(garbageErr.find("%1"), std::string::npos) << garbageErr;
  EXPECT_EQ(garbageErr.find("secret"), std::string::npos) << garbageErr;
  EXPECT_EQ(std::count(garbageErr.begin(), garbageErr.end(), '\n'), 1) << garbageErr;
  EXPECT_EQ(exitCode, kUntouched);

  const qxtest::Printed tool = qxtest::CaptureOutput([&] { return Run(Tool("0"), &exitCode); });
  EXPECT_EQ(tool.result, 1);
  EXPECT_EQ(tool.err, "");
  EXPECT_EQ(RunCommandError(), 0u);
}

TEST_F(RunCommandTest, AToolThatEndsAtOnceGivesItsCodeAndOneBoxCaptionedWithIt) {
  unsigned long exitCode = kUntouched;
  const std::string line = Tool("0");
  ASSERT_EQ(Run(line, &exitCode), 1);
  EXPECT_EQ(exitCode, 0u);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, "0");
  EXPECT_EQ(boxes_.Boxes()[0].text, line);
  EXPECT_TRUE(boxes_.Boxes()[0].topmost);
}

TEST_F(RunCommandTest, ASlowToolIsWaitedForOverSeveralRounds) {
  unsigned long exitCode = kUntouched;
  // The argument 300 keeps the tool running past the first 10 ms round, so its code 3 arrives only
  // if the runner goes on waiting.
  ASSERT_EQ(Run(Tool("3 300"), &exitCode), 1);
  EXPECT_EQ(exitCode, 3u);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, "3");
}

// 259 is the value Windows reports for a process still running; the runner
// decides from the process state, so it must not keep waiting. (A Linux exit
// status keeps only its low eight bits, so there it arrives as 3.)
TEST_F(RunCommandTest, ExitCode259CountsAsEnded) {
  unsigned long exitCode = kUntouched;
  ASSERT_EQ(Run(Tool("259"), &exitCode), 1);
  EXPECT_TRUE(exitCode == 259u || exitCode == (259u & 0xFF)) << exitCode;
}

TEST_F(RunCommandTest, AToolEndedAbnormallyHasANonZeroCode) {
  unsigned long exitCode = kUntouched;
  ASSERT_EQ(Run(Tool("abort"), &exitCode), 1);
  EXPECT_NE(exitCode, 0u);
  EXPECT_NE(exitCode, kUntouched);
}

TEST_F(RunCommandTest, WithoutAnExitCodeReferenceNothingIsStarted) {
  // The tool creates the file named by its third argument, so a missing file shows that the tool
  // never ran.
  const std::string mark = dir_.Path() + "/started";
  const auto line = Tool("0 0 ") + qx::BuildCommandLine("%s", {{mark}}).line;
  EXPECT_EQ(Run(line, nullptr), 0);
  EXPECT_EQ(RunCommand(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  unsigned long exitCode = kUntouched;
  EXPECT_EQ(RunCommand(nullptr, &exitCode, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(exitCode, kUntouched);
  EXPECT_FALSE(std::filesystem::exists(mark));
  EXPECT_TRUE(boxes_.Boxes().empty());
  // The same line with a reference does start the tool.
  ASSERT_EQ(Run(line, &exitCode), 1);
  EXPECT_TRUE(std::filesystem::exists(mark));
}

TEST_F(RunCommandTest, VerboseModeShowsTheMaskedCopyNeverThePassword) {
  const auto command =
      qx::BuildCommandLine("\"%s/qxtest-exit.exe\" 5 0 -P %s", {{qxtest::BinDir()}, {"Top Secret", true}});
  unsigned long exitCode = kUntouched;
  ASSERT_EQ(Run(command.line, &exitCode, command.masked.c_str()), 1);
  EXPECT_EQ(exitCode, 5u);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, command.masked);
  EXPECT_EQ(boxes_.Boxes()[0].text.find("Secret"), std::string::npos);
  EXPECT_EQ(boxes_.Boxes()[0].caption, "5");
}

// The form for a built line runs the real line (the tool gets the password)
// and shows only the masked copy: a caller cannot swap or forget them.
TEST_F(RunCommandTest, ABuiltLineRunsWithThePasswordAndShowsOnlyItsMaskedCopy) {
  const std::string out = dir_.Path() + "/args.txt";
  const auto command =
      qx::BuildCommandLine("\"%s/qxtest-args.exe\" \"%s\" -P %s", {{qxtest::BinDir()}, {out}, {"Top Secret", true}});
  unsigned long exitCode = kUntouched;
  ASSERT_EQ(RunCommand(command, &exitCode), 1);
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(ReadFile(out), "2:-P\n10:Top Secret\n");
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, command.masked);
  EXPECT_EQ(boxes_.Boxes()[0].text.find("Secret"), std::string::npos);
}

TEST_F(RunCommandTest, OutsideVerboseModeNoBoxIsShown) {
  // The fixture has already created the marker; removing it here works because the runner looks
  // for it when a command is run.
  std::filesystem::remove(dir_.Path() + "/qx_verbose");
  unsigned long exitCode = kUntouched;
  ASSERT_EQ(Run(Tool("0"), &exitCode), 1);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// The tool receives each value as the one argument the line meant.
TEST_F(RunCommandTest, TheToolReceivesEveryArgumentIntact) {
  const std::string out = dir_.Path() + "/args.txt";
  const auto command = qx::BuildCommandLine("\"%s/qxtest-args.exe\" \"%s\" %s \"%s\" -e cn=%s,o=x %s",
                                            {{qxtest::BinDir()}, {out}, {"two words"}, {"q\"uote\\"}, {"a b"}, {""}});
  unsigned long exitCode = kUntouched;
  ASSERT_EQ(Run(command.line, &exitCode), 1);
  ASSERT_EQ(exitCode, 0u);
  // Each line holds an argument's length, a colon and its text. "cn=a b,o=x" stays one argument of
  // 10 characters despite the blank, the empty value still arrives with length 0, and the value
  // ending in a backslash must not swallow the quote that closes it.
  const std::string expected = "9:two words\n7:q\"uote\\\n2:-e\n10:cn=a b,o=x\n0:\n";
  EXPECT_EQ(ReadFile(out), expected);
}

}  // namespace
