// The Linux emulation's file writes on a machine shared with others: who may
// read what they create, what they leave after a killed writer, and how
// their failures are reported.
#include "platform/posix/fileio.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/files.h"
#include "platform/syserror.h"
#include "tests/support/testsupport.h"

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Runs `body` in a child process; its exit status, or 128 + the signal that
// ended it.
template <typename Body>
int InChild(Body body) {
  const pid_t child = ::fork();
  if (child == 0) _exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The id of a process that has ended: a killed writer's.
pid_t EndedProcess() {
  const pid_t gone = ::fork();
  if (gone == 0) _exit(0);
  ::waitpid(gone, nullptr, 0);
  return gone;
}

TEST(AtomicWrite, ANewFileIsTheOwnersAloneAReplacedOneKeepsItsMode) {
  qxtest::TempDir dir;
  const mode_t oldMask = ::umask(0);
  const std::string created = dir.Path() + "/sendrald.conf";
  EXPECT_EQ(platform::posix::ReplaceFileAtomically(created, "ssl-keyfile-pwd = x\n"), 0);
  EXPECT_EQ(ModeOf(created), 0600u);
  const std::string kept = dir.Write("shared.conf", "old\n");
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
  EXPECT_EQ(platform::posix::ReplaceFileAtomically(kept, "new\n"), 0);
  EXPECT_EQ(ModeOf(kept), 0640u);
  ::umask(oldMask);
}

// Whatever another user put at the name decides nothing: a file of theirs, a
// link to a world-readable file, set-id bits. A secret is 0600 whatever was
// there; a link is replaced, never written through.
TEST(AtomicWrite, WhatWasAtTheNameLendsNoModeItShouldNot) {
  qxtest::TempDir dir;
  const mode_t oldMask = ::umask(0);
  const std::string outside = dir.Write("outside/readable", "other's\n");
  ASSERT_EQ(::chmod(outside.c_str(), 0644), 0);
  struct Case {
    const char* name;
    std::function<void(const std::string&)> plant;
    platform::posix::Readers readers;
    mode_t expected;
  } cases[] = {
      {"pre-created 0666, secret", [](const std::string& at) { ::close(::open(at.c_str(), O_CREAT | O_WRONLY, 0666)); },
       platform::posix::Readers::OwnerOnly, 0600},
      {"link to a readable file, secret", [&](const std::string& at) { ::symlink(outside.c_str(), at.c_str()); },
       platform::posix::Readers::OwnerOnly, 0600},
      {"link to a readable file", [&](const std::string& at) { ::symlink(outside.c_str(), at.c_str()); },
       platform::posix::Readers::AsBefore, 0600},
      {"another user's 0644 file",
       [](const std::string& at) {
         ::close(::open(at.c_str(), O_CREAT | O_WRONLY, 0644));
         if (::geteuid() == 0) (void)::chown(at.c_str(), 65534, 65534);
       },
       platform::posix::Readers::AsBefore, ::geteuid() == 0 ? 0600u : 0644u},
      {"own setuid file", [](const std::string& at) { ::close(::open(at.c_str(), O_CREAT | O_WRONLY, 06755)); },
       platform::posix::Readers::AsBefore, 0755},
  };
  for (const Case& c : cases) {
    const std::string target = dir.Path() + "/" + c.name;
    c.plant(target);
    EXPECT_EQ(platform::posix::ReplaceFileAtomically(target, "ssl-keyfile-pwd = x\n", c.readers), 0) << c.name;
    struct stat info {};
    ASSERT_EQ(::lstat(target.c_str(), &info), 0) << c.name;
    EXPECT_TRUE(S_ISREG(info.st_mode)) << c.name;
    EXPECT_EQ(info.st_mode & 07777, c.expected) << c.name;
    EXPECT_EQ(info.st_uid, ::geteuid()) << c.name;
  }
  EXPECT_EQ(platform::files::ReadAll(outside), "other's\n");
  EXPECT_EQ(ModeOf(outside), 0644u);
  ::umask(oldMask);
}

// Another user's file that looks like a stale temporary is not ours to
// delete (root could delete it).
TEST(AtomicWrite, AnotherUsersLookAlikeTemporaryStays) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  qxtest::TempDir dir;
  const pid_t gone = ::fork();
  if (gone == 0) _exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string target = dir.Write("registry.reg", "old\n");
  const std::string theirs = dir.Write("registry.reg.tmp" + std::to_string(gone) + ".123456", "theirs");
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  EXPECT_EQ(platform::posix::ReplaceFileAtomically(target, "new\n"), 0);
  EXPECT_TRUE(platform::files::IsRegularFile(theirs));
}

TEST(AtomicWrite, TemporariesOfAKilledWriterGoWithTheNextWrite) {
  qxtest::TempDir dir;
  const pid_t gone = EndedProcess();
  const std::string target = dir.Write("registry.reg", "old\n");
  const std::string stale = dir.Write("registry.reg.tmp" + std::to_string(gone) + ".123456", "torn");
  const std::string alive = dir.Write("registry.reg.tmp" + std::to_string(::getppid()) + ".789012", "busy");
  const std::string other = dir.Write("other.reg.tmp" + std::to_string(gone) + ".123456", "not ours");
  const std::string note = dir.Write("registry.reg.tmp.notes", "not a twin");
  EXPECT_EQ(platform::posix::ReplaceFileAtomically(target, "new\n"), 0);
  EXPECT_FALSE(platform::files::IsRegularFile(stale));
  EXPECT_TRUE(platform::files::IsRegularFile(alive));
  EXPECT_TRUE(platform::files::IsRegularFile(other));
  EXPECT_TRUE(platform::files::IsRegularFile(note));
  EXPECT_EQ(platform::files::ReadAll(target), "new\n");
}

// A store read under its lock without a change (the stand-in administration
// library's lookups, say) still removes what a killed writer left.
TEST(AtomicWrite, TemporariesOfAKilledWriterGoWithTheNextLockedRead) {
  qxtest::TempDir dir;
  const pid_t gone = EndedProcess();
  const std::string target = dir.Write("authz.db", "old\n");
  const std::string stale = dir.Write("authz.db.tmp" + std::to_string(gone) + ".123456", "torn");
  const std::string alive = dir.Write("authz.db.tmp" + std::to_string(::getppid()) + ".789012", "busy");
  EXPECT_TRUE(platform::files::UpdateLocked(target, [](const std::optional<std::string>&) { return std::nullopt; }));
  EXPECT_FALSE(platform::files::IsRegularFile(stale));
  EXPECT_TRUE(platform::files::IsRegularFile(alive));
  EXPECT_EQ(platform::files::ReadAll(target), "old\n");
}

// Beyond the file-size limit the write fails and says so; the process is not
// killed and the old file stays whole.
TEST(AtomicWrite, AFileSizeLimitIsAFailureNotADeath) {
  qxtest::TempDir dir;
  const std::string target = dir.Write("sendrald.conf", "old\n");
  const int status = InChild([&] {
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    const int error = platform::posix::ReplaceFileAtomically(target, std::string(65536, 'x'));
    return platform::WindowsErrorFromErrno(error) == platform::kErrorFileTooLarge ? 0 : 1;
  });
  EXPECT_EQ(status, 0) << "128 + " << SIGXFSZ << " is death by the file-size signal";
  EXPECT_EQ(platform::files::ReadAll(target), "old\n");
}

TEST(WindowsErrorFromErrno, FileErrorsGetTheirOwnWindowsCodes) {
  const struct {
    int error;
    uint32_t code;
  } cases[] = {
      {ENOSPC, platform::kErrorDiskFull},
      {EDQUOT, platform::kErrorDiskFull},
      {EFBIG, platform::kErrorFileTooLarge},
      {EROFS, platform::kErrorWriteProtect},
      {ENAMETOOLONG, platform::kErrorFilenameExcedRange},
      {EMFILE, platform::kErrorTooManyOpenFiles},
      {EIO, platform::kErrorIoDevice},
      {EACCES, platform::kErrorAccessDenied},
      {EPERM, platform::kErrorAccessDenied},
      {ENOENT, platform::kErrorFileNotFound},
      {ENOTDIR, platform::kErrorPathNotFound},
      {ENOEXEC, platform::kErrorBadExeFormat},
  };
  for (const auto& c : cases) {
    const uint32_t code = platform::WindowsErrorFromErrno(c.error);
    EXPECT_EQ(code, c.code) << "errno " << c.error;
    EXPECT_TRUE(platform::SystemErrorText(code).has_value()) << "code " << code;
  }
  EXPECT_EQ(platform::SystemErrorText(platform::kErrorDiskFull), "There is not enough space on the disk.\r\n");
}

// A FIFO, device or folder in place of a file is refused at once, like a
// file that cannot be read; nothing waits for a writer.
TEST(ReadWholeFile, RefusesAnythingButARegularFileWithoutBlocking) {
  qxtest::TempDir dir;
  const std::string fifo = dir.Path() + "/rk.conf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const std::string folder = dir.Path() + "/folder";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const int status = InChild([&] {
    ::alarm(20);  // a blocked open would otherwise hang the suite
    int fifoError = 0;
    int folderError = 0;
    int deviceError = 0;
    const bool refused = !platform::posix::ReadWholeFile(fifo, &fifoError) &&
                         !platform::posix::ReadWholeFile(folder, &folderError) &&
                         !platform::posix::ReadWholeFile("/dev/zero", &deviceError) &&
                         !platform::files::Open(fifo, "rt") && !platform::files::Open(fifo, "r+b");
    return refused && fifoError == EINVAL && folderError == EISDIR && deviceError == EINVAL ? 0 : 1;
  });
  EXPECT_EQ(status, 0) << "128 + " << SIGALRM << " is a blocked open";
}

// Lock files: created for the owner alone, never through a link, used only
// when they are the running user's regular files, and a held lock is waited
// for a bounded time only.
class LockFile : public testing::Test {
 protected:
  void SetUp() override {
    platform::files::SetLockWait({std::chrono::milliseconds(500), std::chrono::milliseconds(100),
                                  [this](std::chrono::milliseconds) { ++pauses_; }});
  }
  void TearDown() override { platform::files::SetLockWait({}); }

  qxtest::TempDir dir_;
  std::string target_ = dir_.Path() + "/registry.reg";
  std::string lockPath_ = target_ + ".lock";
  int pauses_ = 0;
};

TEST_F(LockFile, IsCreatedForItsOwnerAloneAndAnOldWideOneIsNarrowed) {
  const mode_t oldMask = ::umask(0);
  platform::posix::unique_fd lock;
  ASSERT_EQ(platform::posix::LockExclusive(target_, &lock), 0);
  EXPECT_EQ(ModeOf(lockPath_), 0600u);
  lock.reset();
  ASSERT_EQ(::chmod(lockPath_.c_str(), 0644), 0);
  ASSERT_EQ(platform::posix::LockExclusive(target_, &lock), 0);
  EXPECT_EQ(ModeOf(lockPath_), 0600u);
  ::umask(oldMask);
}

// A lock file an older version left open to others may already be open in
// another account's process, which could hold its lock for ever: it is
// replaced by a new file, so that those descriptors lock nothing.
TEST_F(LockFile, AnOldWideOneIsReplacedSoThatDescriptorsOpenOnItLockNothing) {
  for (const mode_t wide : {0644, 0666, 0640, 0604}) {
    SCOPED_TRACE(wide);
    ::unlink(lockPath_.c_str());
    ::close(::open(lockPath_.c_str(), O_CREAT | O_WRONLY, 0600));
    ASSERT_EQ(::chmod(lockPath_.c_str(), wide), 0);
    const platform::posix::unique_fd others(::open(lockPath_.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(others);
    ASSERT_EQ(::flock(others.get(), LOCK_EX | LOCK_NB), 0);
    struct stat old {};
    ASSERT_EQ(::fstat(others.get(), &old), 0);

    platform::posix::unique_fd lock;
    EXPECT_EQ(platform::posix::LockExclusive(target_, &lock), 0);
    struct stat now {};
    ASSERT_EQ(::lstat(lockPath_.c_str(), &now), 0);
    EXPECT_NE(now.st_ino, old.st_ino) << "the old file is still the lock";
    EXPECT_EQ(now.st_mode & 07777, 0600u);
    EXPECT_EQ(pauses_, 0);
  }
}

TEST_F(LockFile, ALinkOrAnotherUsersFileIsRefusedAndNothingIsCreatedThroughIt) {
  const std::string elsewhere = dir_.Path() + "/rootonly";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  ASSERT_EQ(::symlink((elsewhere + "/made-through-link").c_str(), lockPath_.c_str()), 0);
  platform::posix::unique_fd lock;
  EXPECT_EQ(platform::posix::LockExclusive(target_, &lock), EPERM);
  EXPECT_FALSE(platform::files::IsRegularFile(elsewhere + "/made-through-link"));
  if (::geteuid() != 0) return;  // only root can give a file to another user
  ASSERT_EQ(::unlink(lockPath_.c_str()), 0);
  ::close(::open(lockPath_.c_str(), O_CREAT | O_WRONLY, 0666));
  ASSERT_EQ(::chown(lockPath_.c_str(), 65534, 65534), 0);
  EXPECT_EQ(platform::posix::LockExclusive(target_, &lock), EPERM);
  EXPECT_EQ(pauses_, 0) << "an untrusted lock file is refused at once";
}

TEST_F(LockFile, AHeldLockIsWaitedForABoundedTimeOnly) {
  platform::posix::unique_fd held;
  ASSERT_EQ(platform::posix::LockExclusive(target_, &held), 0);
  platform::posix::unique_fd second;
  EXPECT_EQ(platform::posix::LockExclusive(target_, &second), EBUSY);
  EXPECT_EQ(pauses_, 5) << "500 ms in looks every 100 ms";
  // A zero interval still comes to an end: each look counts a millisecond.
  platform::files::SetLockWait(
      {std::chrono::milliseconds(5), std::chrono::milliseconds(0), [this](std::chrono::milliseconds) { ++pauses_; }});
  pauses_ = 0;
  EXPECT_EQ(platform::posix::LockExclusive(target_, &second), EBUSY);
  EXPECT_EQ(pauses_, 5);
  held.reset();
  EXPECT_EQ(platform::posix::LockExclusive(target_, &second), 0);
}

}  // namespace
