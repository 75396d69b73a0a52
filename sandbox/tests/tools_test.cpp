// The stand-in tools and qx-sandbox, run as the programs run them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/net.h"
#include "platform/registry.h"
#include "platform/tests/stand_in_machine.h"
#include "product/rkadminapi/handshake/manager.h"
#include "qxsetup/checkcell.h"
#include "qxsetup/cmdline.h"
#include "qxsetup/keys.h"
#include "qxsetup/runcmd.h"
#include "sandbox/lib/sandbox.h"
#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;

// A sandbox made by qx-sandbox create in a fresh folder, with the stand-ins
// finding it through QX_SANDBOX. The manager is stopped on the way out.
class SandboxTest : public ::testing::Test {
 protected:
  SandboxTest() : root_(dir_.Path() + "/sand box"), sandbox_("QX_SANDBOX", root_) {
    // Set outside the fixture object, so it would outlast the test; the destructor puts 2000 ms in
    // its place for whatever runs next.
    SetRunCommandRound(std::chrono::milliseconds(10));
  }
  ~SandboxTest() override {
    // The destructor's body runs before the members are destroyed, so the folder's path and
    // QX_SANDBOX still hold while the manager is being stopped.
    Tool("\"%s/qx-sandbox\" manager stop \"%s\"", {{qxtest::BinDir()}, {root_}});
    SetRunCommandRound(std::chrono::milliseconds(2000));
  }
  // The constructor has already set QX_SANDBOX when this runs. A failed create ends the test here,
  // before its body.
  void SetUp() override { ASSERT_EQ(Tool("\"%s/qx-sandbox\" create \"%s\"", {{qxtest::BinDir()}, {root_}}), 0); }

  // The exit code of the command, or -1 when it could not be run.
  static long Tool(std::string_view format, std::initializer_list<qx::CommandArg> args) {
    const auto command = qx::BuildCommandLine(format, args);
    unsigned long exitCode = 0;
    // Only 1 from RunCommand means that the exit code was filled in. The -1 keeps a command that
    // never ran apart from a tool answering 0, 1, 2 or 3.
    if (RunCommand(command, &exitCode) != 1) return -1;
    return static_cast<long>(exitCode);
  }

  long Rkconf(const std::string& file, const std::string& stanza, const std::string& entry, const std::string& value) {
    // The last three placeholders carry no quotes, yet a value such as "C:/My Docs" has to reach
    // the tool as one argument; the logged runs below check that it does.
    return Tool("\"%s/runtime/sbin/rkconf.exe\" -f \"%s\" setentry %s %s %s",
                {{root_}, {file}, {stanza}, {entry}, {value}});
  }

  std::string Read(const std::string& relative) const {
    // The marker keeps a missing file apart from an empty one, so a comparison with expected
    // content fails visibly.
    return platform::files::ReadAll(root_ + "/" + relative).value_or("<missing>");
  }

  // The order of these three matters: root_ is built from dir_ and sandbox_ from root_, and
  // members are initialised in the order they are declared.
  qxtest::TempDir dir_;
  std::string root_;
  qxtest::ScopedEnv sandbox_;
};

TEST_F(SandboxTest, CreateLaysOutTheInstallation) {
  for (const char* path :
       {"runtime/sbin/rkconf.exe", "runtime/sbin/tlsprobe.exe", "runtime/bin/tlsbind.exe", "runtime/etc/rk.conf",
        "runtime/etc/ldap.conf", "runtime/etc/activedir.conf", "sendral/etc/sendrald.conf.template", "manager/port"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::path(root_) / path)) << path;
  }
  for (const char* path : {"sendral/keytabs", "sendral/www/jct", "sendral/.configuredir", "temp", "logs"}) {
    EXPECT_TRUE(fs::is_directory(fs::path(root_) / path)) << path;
  }
  EXPECT_NE(Read("runtime/etc/rk.conf").find("user-reg-type = ldap"), std::string::npos);
}

TEST_F(SandboxTest, RkconfSetsTheEntryAndLogsWhatItReceived) {
  const std::string conf = root_ + "/sendral/etc/sendrald.conf";
  platform::files::WriteAtomically(conf, "[content]\ndoc-root = old\n# keep me\n");
  ASSERT_EQ(Rkconf(conf, "content", "doc-root", "C:/My Docs"), 0);
  // The file has no [ldap] stanza yet, so this run has to add the stanza along with its entry,
  // after the lines already there.
  ASSERT_EQ(Rkconf(conf, "ldap", "ssl-keyfile-pwd", "pw d"), 0);
  EXPECT_EQ(Read("sendral/etc/sendrald.conf"),
            "[content]\ndoc-root = C:/My Docs\n# keep me\n[ldap]\nssl-keyfile-pwd = pw d\n");
  const auto runs = sandbox::LoggedRuns(root_, "rkconf.exe");
  // Must stop the test on a mismatch, because the lines below index both runs. They are expected
  // in the order they were made.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], (std::vector<std::string>{"-f", conf, "setentry", "content", "doc-root", "C:/My Docs"}));
  EXPECT_EQ(runs[1].back(), "******");  // the password never reaches the log
}

TEST_F(SandboxTest, ControlFilesChooseTheExitCode) {
  const std::string conf = root_ + "/sendral/etc/sendrald.conf";
  platform::files::WriteAtomically(conf, "[server]\n");
  // This form fails one entry only: https-port answers 7 and is not written, while http-port goes
  // through. The file therefore ends up with the http-port line alone.
  platform::files::WriteAtomically(root_ + "/control/rkconf.exe.ctl", "exit.https-port=7\n");
  EXPECT_EQ(Rkconf(conf, "server", "https-port", "443"), 7);
  EXPECT_EQ(Rkconf(conf, "server", "http-port", "80"), 0);
  EXPECT_EQ(Read("sendral/etc/sendrald.conf"), "[server]\nhttp-port = 80\n");
  // A file name the tool has no list for passes its check of stanza and entry, so the failure
  // comes from reading the file: 1, not the 2 of a refused entry.
  EXPECT_EQ(Rkconf(root_ + "/missing.conf", "server", "http", "yes"), 1);
  platform::files::WriteAtomically(root_ + "/control/tlsprobe.exe.ctl", "exit=9\n");
  EXPECT_EQ(Tool("\"%s/runtime/sbin/tlsprobe.exe\" -ping -h 127.0.0.1 -p 1", {{root_}}), 9);
}

// Every entry of the shipped template, active or commented out, as
// {stanza, entry}.
std::vector<std::pair<std::string, std::string>> TemplateEntries(const std::string& content) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::istringstream lines(content);
  std::string stanza;
  for (std::string line; std::getline(lines, line);) {
    // Strips the comment mark, so "# http-port = 80" counts like an active entry. In a line of
    // nothing but "#" and spaces the search finds nothing, and erasing up to npos empties it.
    line.erase(0, line.find_first_not_of("# "));
    if (!line.empty() && line[0] == '[') {
      // For "[server]" the bracket is found at 7, so six characters from position 1 give "server".
      // The name holds for the entries that follow until the next stanza line.
      stanza = line.substr(1, line.find(']') - 1);
    } else if (const auto equals = line.find(" ="); equals != std::string::npos) {
      // Cuts before the space: in "http-port = 80" the match is at 9, which leaves "http-port".
      entries.emplace_back(stanza, line.substr(0, equals));
    }
  }
  return entries;
}

TEST_F(SandboxTest, RkconfTakesOnlyWhatTheFileCanHold) {
  const std::string conf = root_ + "/sendral/etc/sendrald.conf";
  const std::string shipped = Read("sendral/etc/sendrald.conf.template");
  platform::files::WriteAtomically(conf, shipped);
  const auto entries = TemplateEntries(shipped);
  // Guards the loop below, which would pass without checking anything if the template could not be
  // read or parsed.
  ASSERT_GT(entries.size(), 20u);
  for (const auto& [stanza, entry] : entries) EXPECT_EQ(Rkconf(conf, stanza, entry, "v"), 0) << stanza << " " << entry;
  const std::string ldapConf = root_ + "/runtime/etc/ldap.conf";
  EXPECT_EQ(Rkconf(ldapConf, "ldap", "ssl-port", "636"), 0);

  // Taken after the accepted edits, so the comparison at the end shows that the refused requests
  // changed nothing.
  const std::string before = Read("sendral/etc/sendrald.conf");
  const struct {
    std::string file, stanza, entry, value;
  } refused[] = {
      {conf, "serverx", "http", "yes"},            // no such stanza
      {conf, "server", "http-prot", "80"},         // no such entry
      {conf, "content", "http", "yes"},            // an entry of another stanza
      {conf, "Server", "http", "yes"},             // names compare exactly
      {conf, "ldap", "host", "ldap.example"},      // the runtime's LDAP file's entry
      {conf, "server", "http", "yes\n[server]"},   // a value on two lines
      {ldapConf, "ldap", "ssl-keyfile", "x.kdb"},  // the server's entry
      {ldapConf, "server", "http", "yes"},         // no such stanza
      {root_ + "/other.conf", "a]b", "c", "d"},    // no stanza has that name
      {root_ + "/other.conf", "a", "b = c", "d"},  // no entry has that name
  };
  for (const auto& c : refused) {
    // The tool judges the request before it opens the file, so even other.conf, which this test
    // never creates, gives 2 and not the 1 of a file that cannot be updated.
    EXPECT_EQ(Rkconf(c.file, c.stanza, c.entry, c.value), 2) << c.file << " [" << c.stanza << "] " << c.entry;
  }
  EXPECT_EQ(Read("sendral/etc/sendrald.conf"), before);
}

TEST_F(SandboxTest, LedraInitRefusesAMalformedDn) {
  // Varies only the two DNs, given as -a and -e. Exit code 1 means a malformed DN and 3 a login
  // that failed, so a 3 shows that both DNs were accepted first.
  const auto ledraInit = [&](const std::string& adminDn, const std::string& entryDn) {
    return Tool(
        "\"%s/runtime/sbin/LedraInit.exe\" -U -u \"%s\" -p %s -e %s -n sendrald/host1 -G 1 -a %s -c -d -q -s %s "
        "-P 389 -S 1",
        {{root_}, {"cn=SecurityMaster,secAuthority=Default"}, {"pw"}, {entryDn}, {adminDn}, {"ldap.example"}});
  };
  const std::string entry = "cn=sendrald/host1,cn=SecurityDaemons,secAuthority=Default";
  // Each entry breaks the syntax in its own way. In "secauthority=Corp,Dev", for instance, the
  // unescaped comma starts a new part, and "Dev" has no "=".
  for (const char* malformed :
       {"", "not a dn", "cn", "=x", "cn=SecurityMaster,", "cn=SecurityMaster,,secauthority=Default",
        "cn=Security;Master", "cn=SecurityMaster,secauthority=a\\q", "cn= SecurityMaster", "cn=SecurityMaster ",
        "1cn=SecurityMaster", "cn=<x>", "cn=SecurityMaster,secauthority=Corp,Dev"}) {
    EXPECT_EQ(ledraInit(malformed, entry), 1) << "-a " << malformed;
  }
  // The space inside the value "x y" is allowed, unlike the leading and trailing ones refused
  // above.
  EXPECT_EQ(ledraInit("cn=SecurityMaster,secauthority=Default", "cn=host1,cn=x y"), 3) << "well formed";
  EXPECT_EQ(ledraInit("cn=SecurityMaster,secauthority=Default", "cn=host1,=x"), 1) << "-e is a DN too";
  // Escapes, hex pairs, numeric types and multi-valued names are DNs; no
  // administrator password was set, so the login is what fails.
  for (const char* wellFormed :
       {"cn=SecurityMaster,secauthority=Default", "cn=Security\\,Master,secauthority=C\\2Cx",
        "2.5.4.3=SecurityMaster+ou=x,secauthority=My Corp", "cn=SecurityMaster,secauthority="}) {
    EXPECT_EQ(ledraInit(wellFormed, entry), 3) << "-a " << wellFormed;
  }
}

TEST_F(SandboxTest, TlsbindMakesAndRemovesTheKeyDatabase) {
  const std::string conf = root_ + "/sendral/etc/sendrald.conf";
  const std::string keytabs = root_ + "/sendral/keytabs";
  ASSERT_EQ(Tool("\"%s/runtime/bin/tlsbind.exe\" -config -f \"%s\" -d \"%s\" -n \"sendrald/host1\" -P \"%s\" -S %s",
                 {{root_}, {conf}, {keytabs}, {"adm pw"}, {"Gen3rated"}}),
            0);
  EXPECT_TRUE(fs::exists(keytabs + "/sendrald.kdb"));
  EXPECT_TRUE(fs::exists(keytabs + "/sendrald.sth"));
  // No -d is given here: the tool goes up two levels from CONF, from sendral/etc/sendrald.conf to
  // sendral, and adds keytabs. That is the folder -config was told to use.
  ASSERT_EQ(Tool("\"%s/runtime/bin/tlsbind.exe\" -unconfig -f \"%s\" -n \"sendrald/host1\" -P \"%s\" -A sec_master",
                 {{root_}, {conf}, {"adm pw"}}),
            0);
  EXPECT_FALSE(fs::exists(keytabs + "/sendrald.kdb"));
  EXPECT_FALSE(fs::exists(keytabs + "/sendrald.sth"));
  const std::string log = Read("logs/tlsbind.exe.log");
  EXPECT_EQ(log.find("adm pw"), std::string::npos);
  EXPECT_EQ(log.find("Gen3rated"), std::string::npos);
  // Kept apart for the tests' leak check.
  EXPECT_EQ(Read("logs/tlsbind.exe.stash"), "Gen3rated\n");
}

// Only where the machine is a stand-in: a real computer would be renamed
// should the test fail half-way.
TEST_F(SandboxTest, RemoveGivesTheMachineItsComputerNameBack) {
  if (!platform::testonly::OnStandInMachine()) GTEST_SKIP() << "not on a real computer";
  // The remove command points its own process at DIR/system; this does the same for the test
  // process, so that the registry calls below read what the tools wrote.
  qxtest::ScopedEnv system("QX_SYSTEM_ROOT", root_ + "/system");
  const auto computerName = [] {
    return platform::registry::ReadValue(qx::kComputerNameKey, qx::kComputerNameValue,
                                         platform::registry::View::Native);
  };
  // Read after SetUp's create, which named no computer, and kept as an optional, so a name that
  // was absent has to be absent again after remove.
  const auto before = computerName();
  for (const char* name : {"SANDBOX1", "SANDBOX2"}) {  // a second create keeps the first name found
    ASSERT_EQ(Tool("\"%s/qx-sandbox\" create \"%s\" --computer-name %s", {{qxtest::BinDir()}, {root_}, {name}}), 0);
    // The registry value is stored with its terminating null, which ReadValue hands back as part
    // of the string.
    EXPECT_EQ(computerName(), std::string(name) + '\0');
  }
  ASSERT_EQ(Tool("\"%s/qx-sandbox\" remove \"%s\"", {{qxtest::BinDir()}, {root_}}), 0);
  EXPECT_EQ(computerName(), before);
  EXPECT_FALSE(platform::registry::KeyExists(qx::kServerKey, platform::registry::View::Native));
  EXPECT_FALSE(platform::registry::KeyExists(qx::kRuntimeKey, platform::registry::View::Native));
  // Nothing more to give back.
  EXPECT_EQ(Tool("\"%s/qx-sandbox\" remove \"%s\"", {{qxtest::BinDir()}, {root_}}), 0);
  // The second remove finds no keys and no kept name, yet has to succeed and leave the restored
  // name alone.
  EXPECT_EQ(computerName(), before);
}

TEST_F(SandboxTest, TheProbeAnswersWhileTheManagerRuns) {
  // The address can be read before the manager is started, because create already writes
  // manager/port. The same host and port serve all three probes.
  const auto address = rkadmin::manager::ReadAddress(root_);
  ASSERT_TRUE(address);
  const std::string runtime = root_ + "/runtime";
  const std::string port = std::to_string(address->port);
  // CheckCell answers 1 when the manager responds and 0 when it does not, the reverse of an exit
  // code. Probing before, during and after the run shows that the answer follows the manager and
  // not the address file.
  EXPECT_EQ(CheckCell(runtime.c_str(), address->host.c_str(), port.c_str()), 0);
  ASSERT_EQ(Tool("\"%s/qx-sandbox\" manager start \"%s\"", {{qxtest::BinDir()}, {root_}}), 0);
  EXPECT_EQ(CheckCell(runtime.c_str(), address->host.c_str(), port.c_str()), 1);
  ASSERT_EQ(Tool("\"%s/qx-sandbox\" manager stop \"%s\"", {{qxtest::BinDir()}, {root_}}), 0);
  EXPECT_EQ(CheckCell(runtime.c_str(), address->host.c_str(), port.c_str()), 0);
}

}  // namespace
