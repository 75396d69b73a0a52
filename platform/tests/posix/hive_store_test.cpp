#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/posix/hive.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/syserror.h"
#include "tests/support/testsupport.h"

namespace registry = platform::registry;

namespace {

constexpr const char* kKey = "SOFTWARE\\Quenmar\\Stress";

// Starts the hive writer helper; the caller waits for it.
pid_t StartWriter(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // The pointers borrow from args, which must stay alive until the exec. execv takes non-const
  // pointers but does not change the strings.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit keeps the child from running the test program's exit
    // handlers and flushing its buffers a second time.
    _exit(127);
  }
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // A death by signal maps above 128, so SIGKILL gives 137 and cannot pass for success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Writer() { return qxtest::BinDir() + "/qx-hive-writer"; }

class HiveStore : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(registry::CreateKey(kKey, registry::View::Native), 0u); }
  std::string HivePath() const { return system_.Path() + "/registry.reg"; }

  // Must be declared before root_, which takes its path from it; the variable's guard is then also
  // destroyed before the folder.
  qxtest::TempDir system_;
  qxtest::ScopedEnv root_{"QX_SYSTEM_ROOT", system_.Path()};
};

}  // namespace

TEST_F(HiveStore, ConcurrentWritersLoseNothing) {
  constexpr int kWrites = 300;
  const pid_t a = StartWriter({Writer(), kKey, "a", std::to_string(kWrites)});
  const pid_t b = StartWriter({Writer(), kKey, "b", std::to_string(kWrites)});
  ASSERT_EQ(WaitFor(a), 0);
  ASSERT_EQ(WaitFor(b), 0);
  for (const char* prefix : {"a", "b"}) {
    for (int i = 0; i < kWrites; ++i) {
      const std::string name = prefix + std::to_string(i);
      EXPECT_EQ(registry::ReadValue(kKey, name, registry::View::Native), "value of " + name + '\0') << name;
    }
  }
}

TEST_F(HiveStore, KilledWriterLeavesAParsableHive) {
  for (int round = 0; round < 20; ++round) {
    const pid_t pid = StartWriter({Writer(), kKey, "r" + std::to_string(round) + "_", "100000"});
    uint32_t delayUs = 0;
    ASSERT_TRUE(platform::RandomBelow(20000, &delayUs));
    usleep(1000 + delayUs);  // a few milliseconds into its writing
    kill(pid, SIGKILL);
    WaitFor(pid);
    const auto text = platform::files::ReadAll(HivePath());
    ASSERT_TRUE(text.has_value());
    platform::posix::HiveParseError error;
    ASSERT_TRUE(platform::posix::Hive::Parse(*text, &error).has_value())
        << "round " << round << ", line " << error.line << ": " << error.reason;
  }
  EXPECT_TRUE(registry::KeyExists(kKey, registry::View::Native));
}

TEST_F(HiveStore, MalformedHiveIsReportedOnceAndNeverOverwritten) {
  const std::string broken = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quenmar\\Stress]\n\"A\"=what\n";
  ASSERT_TRUE(platform::files::WriteAtomically(HivePath(), broken));
  qxtest::OutputCapture capture(qxtest::OutputCapture::Streams::kStderr);
  EXPECT_EQ(registry::ReadValue(kKey, "A", registry::View::Native), std::nullopt);
  EXPECT_FALSE(registry::KeyExists(kKey, registry::View::Native));
  EXPECT_NE(registry::WriteString(kKey, "B", "x", registry::View::Native), 0u);
  EXPECT_NE(registry::CreateKey("SOFTWARE\\Other", registry::View::Native), 0u);
  const std::string err = capture.Take().err;
  EXPECT_EQ(err.find(HivePath() + ":4:"), 0u) << err;
  EXPECT_EQ(err.find(HivePath(), 1), std::string::npos) << "reported more than once: " << err;
  EXPECT_EQ(platform::files::ReadAll(HivePath()), broken);
}

// A hive the user may not write refuses every write, as Windows refuses a
// key opened for writing without the right. Root ignores file modes, so the
// writer runs as an unprivileged user.
TEST_F(HiveStore, HiveTheUserMayNotWriteRefusesWrites) {
  ASSERT_EQ(registry::WriteString(kKey, "Before", "kept", registry::View::Native), 0u);
  const auto before = platform::files::ReadAll(HivePath());
  std::vector<std::string> command;
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is needed to drop root";
    command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", Writer(), kKey, "x", "1"};
  } else {
    ASSERT_EQ(chmod(HivePath().c_str(), 0444), 0);
    command = {Writer(), kKey, "x", "1"};
  }
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  EXPECT_EQ(WaitFor(pid), static_cast<int>(platform::kErrorAccessDenied));
  EXPECT_EQ(platform::files::ReadAll(HivePath()), before);
}

// A system folder the user may not write, holding a hive but no lock file yet:
// the write is refused for the missing right (5), not for a missing file.
TEST_F(HiveStore, UnwritableSystemFolderWithoutLockFileRefusesWithAccessDenied) {
  ASSERT_EQ(registry::WriteString(kKey, "Before", "kept", registry::View::Native), 0u);
  ASSERT_EQ(unlink((HivePath() + ".lock").c_str()), 0);
  const auto before = platform::files::ReadAll(HivePath());
  std::vector<std::string> command = {Writer(), kKey, "x", "1"};
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is needed to drop root";
    command.insert(command.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  ASSERT_EQ(chmod(system_.Path().c_str(), 0555), 0);
  ASSERT_EQ(chmod(HivePath().c_str(), 0444), 0);
  EXPECT_EQ(WaitFor(StartWriter(command)), static_cast<int>(platform::kErrorAccessDenied));
  chmod(system_.Path().c_str(), 0755);
  EXPECT_EQ(platform::files::ReadAll(HivePath()), before);
}
