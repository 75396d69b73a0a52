// The service manager emulation after a deletion that was killed between its
// steps: the service is gone for every later caller, and nothing of it stays.
#include "platform/service.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/machinelock.h"
#include "platform/posix/emulation/service_channel.h"
#include "platform/posix/unique_fd.h"
#include "platform/registry.h"
#include "platform/syserror.h"
#include "tests/support/testsupport.h"

namespace svc = platform::service;
namespace fs = std::filesystem;

namespace {

uint32_t ignored = 0;
const std::wstring kName = L"QxDemo";

// What a stopped service keeps in its run-state folder.
void WriteRunState(const std::string& dir, bool markedForDeletion) {
  fs::create_directories(dir);
  ASSERT_TRUE(platform::files::WriteAtomically(dir + "/lock", ""));
  ASSERT_TRUE(platform::files::WriteAtomically(dir + "/status", "1 0 0 0 0\n"));
  if (markedForDeletion) {
    ASSERT_TRUE(platform::files::WriteAtomically(dir + svc::posix::kDeletedMarker, ""));
  }
}

class ServiceRemnants : public ::testing::Test {
 protected:
  void SetUp() override {
    std::optional<svc::Manager> manager = svc::Manager::Open(&ignored);
    ASSERT_TRUE(manager);
    ASSERT_TRUE(manager->Create({kName, L"Demo", L"/bin/true"}, &ignored));
  }

  static std::optional<svc::Service> OpenService(uint32_t* error) {
    std::optional<svc::Manager> manager = svc::Manager::Open(&ignored);
    if (!manager) return std::nullopt;
    return manager->OpenExisting(kName, error);
  }

  std::string ServicesDir() const { return system_.Path() + "/services"; }

  qxtest::TempDir system_;
  qxtest::ScopedEnv root_{"QX_SYSTEM_ROOT", system_.Path()};
  const std::string dir_ = svc::posix::RunStateDir(kName);  // in the machine above
};

// Each state a deletion killed after its configuration went can leave: the
// folder whole (with or without the mark of a deletion that waited for the
// process), partly removed, or renamed to its tombstone and partly removed.
TEST_F(ServiceRemnants, AnInterruptedDeletionLeavesNoServiceAndNothingOfIt) {
  struct Case {
    const char* left;
    bool marked;
    const char* removedFile;  // or nullptr
    bool tombstone;
  };
  const Case cases[] = {
      {"the whole folder", false, nullptr, false},
      {"the folder of a deletion that waited", true, nullptr, false},
      {"the folder without its lock", false, "/lock", false},
      {"the folder without its status", true, "/status", false},
      {"a tombstone", true, "/lock", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    WriteRunState(dir_, c.marked);
    if (c.removedFile != nullptr) fs::remove(dir_ + c.removedFile);
    if (c.tombstone) fs::rename(dir_, dir_ + svc::posix::kTombstoneMark + "4242");
    ASSERT_EQ(platform::registry::DeleteKeyTree(svc::posix::ConfigKey(kName), platform::registry::View::Native), 0u);

    uint32_t error = 0;
    EXPECT_FALSE(OpenService(&error));
    EXPECT_EQ(error, platform::kErrorServiceDoesNotExist);
    EXPECT_TRUE(fs::is_empty(ServicesDir())) << "left: " << fs::directory_iterator(ServicesDir())->path();

    // The name is free again, for a service that is not marked for deletion.
    std::optional<svc::Manager> manager = svc::Manager::Open(&ignored);
    ASSERT_TRUE(manager);
    std::optional<svc::Service> again = manager->Create({kName, L"Demo", L"/bin/true"}, &ignored);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Delete(), 0u);
    EXPECT_FALSE(fs::exists(dir_));
    ASSERT_TRUE(manager->Create({kName, L"Demo", L"/bin/true"}, &ignored));
  }
}

// Only remnants go: a registered service's folder stays, and so does the
// folder of a process that still runs (it completes its own deletion).
TEST_F(ServiceRemnants, WhatIsRegisteredOrStillRunningStays) {
  WriteRunState(dir_, false);
  const std::string running = ServicesDir() + "/qxrunning";
  WriteRunState(running, true);
  const platform::posix::unique_fd lock(open((running + "/lock").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(flock(lock.get(), LOCK_EX), 0);

  uint32_t error = 1;
  EXPECT_TRUE(OpenService(&error));
  EXPECT_EQ(error, 0u);
  EXPECT_TRUE(fs::exists(dir_ + "/status"));
  EXPECT_TRUE(fs::exists(running + "/status"));
}

// The status file names the process a stop signals; only the service's own
// process is signalled, whatever the file says.
TEST_F(ServiceRemnants, AStopSignalsNoProcessButTheServicesOwn) {
  WriteRunState(dir_, false);
  // A process that is not the service, but whose id the status names.
  const pid_t bystander = fork();
  if (bystander == 0) {
    pause();
    _exit(0);
  }
  ASSERT_GT(bystander, 0);
  ASSERT_TRUE(platform::files::WriteAtomically(dir_ + "/status", "4 0 1 " + std::to_string(bystander) + " 0\n"));
  // Someone holds the service's lock, so the service counts as running.
  const platform::posix::unique_fd lock(open((dir_ + "/lock").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(flock(lock.get(), LOCK_EX), 0);

  uint32_t error = 0;
  std::optional<svc::Service> service = OpenService(&error);
  ASSERT_TRUE(service);
  EXPECT_NE(service->Stop(), 0u);
  EXPECT_EQ(waitpid(bystander, nullptr, WNOHANG), 0) << "the bystander was signalled";
  kill(bystander, SIGKILL);
  waitpid(bystander, nullptr, 0);
}

// A named pipe at the service's lock path (a local user's, or left by
// anything) must not hold a call of the manager: an open for reading would
// wait for a writer that never comes. The calls run in a child that an alarm
// ends if one of them blocks.
TEST_F(ServiceRemnants, AFifoAtTheLockPathHoldsNoCall) {
  WriteRunState(dir_, false);
  ASSERT_EQ(unlink((dir_ + "/lock").c_str()), 0);
  ASSERT_EQ(mkfifo((dir_ + "/lock").c_str(), 0600), 0);
  const pid_t child = fork();
  if (child == 0) {
    alarm(20);
    uint32_t status = 0;
    std::optional<svc::Service> service = OpenService(&status);
    svc::Status state;
    if (!service || service->QueryStatus(&state) != 0 || state.state != svc::State::Stopped) _exit(1);
    if (service->Start() == 0 || service->Stop() == 0) _exit(2);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << " (" << SIGALRM << ": a blocked call)";
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

// The emulated machine's folders are made with fixed modes: under a umask
// of 000 they would otherwise be everyone's to write (a local user could
// then rewrite a service's status file).
TEST(EmulatedMachine, FoldersAreMadeWithFixedModesWhateverTheUmask) {
  for (const mode_t mask : {000, 002, 022, 077}) {
    SCOPED_TRACE(mask);
    qxtest::TempDir parent;
    const std::string root = parent.Path() + "/machine/system";
    qxtest::ScopedEnv rootVariable("QX_SYSTEM_ROOT", root);
    const mode_t oldMask = umask(mask);
    {
      bool busy = false;
      uint32_t error = 0;
      EXPECT_TRUE(platform::MachineLock::Take("FolderModes", &busy, &error, nullptr)) << error;
    }
    EXPECT_EQ(fs::status(root).permissions(), fs::perms(0755));
    fs::remove_all(root);
    std::optional<svc::Manager> manager = svc::Manager::Open(&ignored);
    ASSERT_TRUE(manager);
    std::optional<svc::Service> service = manager->Create({kName, L"Demo", L"/bin/true"}, &ignored);
    ASSERT_TRUE(service);
    service->Start();  // a program that never reports: only its folders matter here
    umask(oldMask);
    for (const std::string& folder : {root, root + "/services", svc::posix::RunStateDir(kName)}) {
      EXPECT_EQ(fs::status(folder).permissions(), fs::perms(0755)) << folder;
    }
  }
}

}  // namespace
