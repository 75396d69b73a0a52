// The programs on a Linux machine shared with other local users, who can
// write the temporary folder and may have planted files where the programs
// look: what such a user leaves must neither steer nor stop a run unseen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/posix/unique_fd.h"
#include "platform/tests/file_protection.h"
#include "tests/e2e/sandbox_fixture.h"

namespace e2e {
namespace {

using platform::registry::View;

const std::string kPw = "-m " + kAdminPassword;
const std::string kSslArgs = "-Z yes -K D:/keys/ldapkey.kdb -N ldapcert -W " + kKeyFilePassword;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string RunLockPath(const Sandbox& sandbox) { return sandbox.PathOf("system/HallgardSendralSetup.lock"); }

void ExpectNothingChanged(const Sandbox& sandbox) {
  EXPECT_EQ(sandbox.Configured(View::Native), std::nullopt);
  EXPECT_FALSE(sandbox.Read("sendral/etc/sendrald.conf").has_value());
  EXPECT_TRUE(sandbox.Runs("rkconf.exe").empty());
  EXPECT_EQ(sandbox.ServiceState(), "absent");
}

// A lock file that another user made, or a link in its place, is not used:
// the run stops at once with status 2 and says which file, and nothing is
// created where the link leads.
TEST(LocalUsers, AForeignOrLinkedRunLockStopsTheRunChangingNothing) {
  Sandbox sandbox;
  const std::string lock = RunLockPath(sandbox);
  const std::string rootOnly = sandbox.PathOf("rootonly");
  ASSERT_EQ(::mkdir(rootOnly.c_str(), 0700), 0);
  ::unlink(lock.c_str());
  ASSERT_EQ(::symlink((rootOnly + "/created-through-link").c_str(), lock.c_str()), 0);
  const auto linked = sandbox.Config(kPw + " -q");
  EXPECT_EQ(linked.exitCode, 2u) << linked.err;
  EXPECT_TRUE(Contains(linked.err, "\"" + lock + "\" is not a regular file owned by this account")) << linked.err;
  EXPECT_FALSE(sandbox.Read("rootonly/created-through-link").has_value());
  ExpectNothingChanged(sandbox);

  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  ASSERT_EQ(::unlink(lock.c_str()), 0);
  ::close(::open(lock.c_str(), O_CREAT | O_WRONLY, 0666));
  ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
  const auto foreign = sandbox.Unconfig("-deconfig " + kPw + " -q");
  EXPECT_EQ(foreign.exitCode, 2u) << foreign.err;
  EXPECT_TRUE(Contains(foreign.err, "\"" + lock + "\" is not a regular file owned by this account")) << foreign.err;
}

// The key file password's file ends up readable by its owner alone, whatever
// someone put at its name before: a file open to all, or a link to one.
TEST(LocalUsers, TheServerConfigurationIsTheOwnersAloneWhateverWasThere) {
  for (const bool asLink : {false, true}) {
    Sandbox sandbox;
    const std::string conf = sandbox.PathOf("sendral/etc/sendrald.conf");
    const std::string readable = sandbox.PathOf("readable-by-all");
    ASSERT_EQ(::close(::open(readable.c_str(), O_CREAT | O_WRONLY, 0644)), 0);
    ASSERT_EQ(::chmod(readable.c_str(), 0644), 0);
    if (asLink) {
      ASSERT_EQ(::symlink(readable.c_str(), conf.c_str()), 0);
    } else {
      ASSERT_EQ(::close(::open(conf.c_str(), O_CREAT | O_WRONLY, 0666)), 0);
      ASSERT_EQ(::chmod(conf.c_str(), 0666), 0);
    }
    const auto run = sandbox.Config(kPw + " " + kSslArgs + " -q");
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    std::string why;
    EXPECT_EQ(platform::testonly::OnlyAdministratorsMayRead(conf, &why), true) << (asLink ? "link: " : "0666: ") << why;
    EXPECT_TRUE(Contains(sandbox.Read("sendral/etc/sendrald.conf").value_or(""), kKeyFilePassword));
    EXPECT_EQ(sandbox.Read("readable-by-all"), "");
    EXPECT_FALSE(sandbox.Read("sendral/etc/sendrald.conf.lock").has_value()) << "a lock file stayed behind";
  }
}

// A FIFO at the runtime's stanza file is taken for a file that cannot be read
// (as a missing one is); the run does not wait for a writer.
TEST(LocalUsers, AFifoAtTheStanzaFileIsUnreadableNotAHang) {
  Sandbox sandbox;
  const std::string rkConf = sandbox.PathOf("runtime/etc/rk.conf");
  ASSERT_EQ(::unlink(rkConf.c_str()), 0);
  ASSERT_EQ(::mkfifo(rkConf.c_str(), 0666), 0);
  const auto fifo = sandbox.Config(kPw + " -q");
  ASSERT_EQ(::unlink(rkConf.c_str()), 0);
  const auto missing = sandbox.Config(kPw + " -q");
  EXPECT_EQ(fifo.exitCode, 2u) << fifo.err;
  EXPECT_EQ(fifo.out + fifo.err, missing.out + missing.err);
  ExpectNothingChanged(sandbox);
}

// An installer reading the program's output through a pipe on a descriptor
// of its own must see the pipe's end when the run ends: the service started
// by the run keeps none of the caller's descriptors.
TEST(LocalUsers, ACallersPipeSeesItsEndWhenTheRunEnds) {
  Sandbox sandbox;
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);  // inherited by the program, as an installer's would be
  platform::posix::unique_fd readEnd(ends[0]);
  platform::posix::unique_fd writeEnd(ends[1]);
  ASSERT_EQ(::fcntl(readEnd.get(), F_SETFD, FD_CLOEXEC), 0);
  const auto run = sandbox.Config(kPw + " -q");
  writeEnd.reset();
  ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
  ASSERT_EQ(sandbox.ServiceState(), "running");
  pollfd end{readEnd.get(), POLLIN, 0};
  ASSERT_EQ(::poll(&end, 1, 10000), 1) << "the pipe is still held open after the run";
  char byte = 0;
  EXPECT_EQ(::read(readEnd.get(), &byte, 1), 0) << "end of file";
}

}  // namespace
}  // namespace e2e
