// The Linux emulation's file writes on a machine shared with others: who may
// read what they create, what they leave after a killed writer, and how
// their failures are reported.
#include "platform/posix/emulation/fileio.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/syserror.h"
#include "qxsetup/qxinstall.h"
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

TEST(AtomicWrite, TemporariesOfAKilledWriterGoWithTheNextWrite) {
  qxtest::TempDir dir;
  const pid_t gone = EndedProcess();
  const std::string target = dir.Write("registry.reg", "old\n");
  const std::string stale = dir.Write("registry.reg.tmp." + std::to_string(gone) + ".AbC123", "torn");
  const std::string alive = dir.Write("registry.reg.tmp." + std::to_string(::getppid()) + ".XyZ789", "busy");
  const std::string other = dir.Write("other.reg.tmp." + std::to_string(gone) + ".AbC123", "not ours");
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
  const std::string stale = dir.Write("authz.db.tmp." + std::to_string(gone) + ".AbC123", "torn");
  const std::string alive = dir.Write("authz.db.tmp." + std::to_string(::getppid()) + ".XyZ789", "busy");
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

// TEMP is often open to everyone: a FIFO planted as the verbose marker must
// neither block the program nor turn verbose mode on.
TEST(VerboseMarker, AFifoNeitherBlocksNorCounts) {
  qxtest::TempDir temp;
  ASSERT_EQ(::mkfifo((temp.Path() + "/qx_verbose").c_str(), 0666), 0);
  const int status = InChild([&] {
    ::alarm(20);  // a blocked open would otherwise hang the suite
    ::setenv("TEMP", temp.Path().c_str(), 1);
    return IsVerboseMode();
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
