// The unconfiguration program's own exits and choices.
#include <gtest/gtest.h>

#include "platform/capture.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/service.h"
#include "platform/tests/folder_link.h"
#include "platform/tests/hostile_user.h"
#include "platform/tests/stand_in_machine.h"
#include "qxsetup/keys.h"
#include "qxsetup/register.h"
#include "qxsetup/servicecontrol.h"
#include "tests/e2e/sandbox_fixture.h"

namespace e2e {
namespace {

using platform::registry::View;

const std::string kPw = "-m " + kAdminPassword;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Unconfigure, DeconfigureOnAnUnconfiguredComponentChangesNothing) {
  Sandbox sandbox;
  sandbox.SetConfigured(qx::kServerKey, "No", View::Native);
  const auto run = sandbox.Unconfig("-deconfig " + kPw + " -q");
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(sandbox.Configured(View::Native), "No");
  EXPECT_TRUE(sandbox.Runs("tlsbind.exe").empty());
}

TEST(Unconfigure, RemovalOfAConfiguredComponentIsRefused) {
  Sandbox sandbox;
  sandbox.SetConfigured(qx::kServerKey, "Yes", View::Native);
  const auto run = sandbox.Unconfig("-q");
  EXPECT_EQ(run.exitCode, 2u);
  EXPECT_EQ(run.err, Shown("The RKWeb package must be de-configured first"));
  EXPECT_EQ(sandbox.Configured(View::Native), "Yes");
}

TEST(Unconfigure, AnotherConfiguredInstanceStopsBothModes) {
  for (const std::string& args : {"-deconfig " + kPw + " -q", std::string("-q")}) {
    Sandbox sandbox;
    sandbox.SetConfigured(qx::kServerKey, args == "-q" ? "No" : "Yes", View::Native);
    sandbox.Write("sendral/.configuredir/RKWeb-inst1", "");
    const auto run = sandbox.Unconfig(args);
    EXPECT_EQ(run.exitCode, 2u) << args;
    EXPECT_EQ(run.err,
              Shown("There is more than one instance still configured.\nPlease unconfigure them and try again."));
    EXPECT_TRUE(sandbox.Read("sendral/.configuredir/RKWeb-inst1").has_value());
  }
}

TEST(Unconfigure, RefusedLoginStillRemovesAndUnconfiguresTheCertificate) {
  Sandbox sandbox;
  ASSERT_EQ(sandbox.Config(kPw + " -q").exitCode, 0u);
  const auto run = sandbox.Unconfig("-deconfig -m Wrong-Password -q");
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(sandbox.Configured(View::Native), "No");
  const auto runs = sandbox.Runs("tlsbind.exe");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].at(0), "-unconfig");
  EXPECT_TRUE(Contains(run.out, "-P \"******\" -A sec_master")) << run.out;
  EXPECT_FALSE(Contains(run.out, "Wrong-Password"));
}

// A certificate tool that cannot be started is reported like one that
// fails, and the clean-up goes on.
TEST(Unconfigure, CertificateToolThatCannotStartIsReportedAndCleanupGoesOn) {
  Sandbox sandbox;
  ASSERT_EQ(sandbox.Config(kPw + " -q").exitCode, 0u);
  ASSERT_EQ(platform::files::DeleteFile(sandbox.PathOf("runtime/bin/tlsbind.exe")), 0u);
  const auto run = sandbox.Unconfig("-deconfig " + kPw + " -q");
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  const auto line = run.err.find("cannot start \"");
  ASSERT_NE(line, std::string::npos) << run.err;
  EXPECT_NE(run.err.find("/bin/tlsbind.exe\": ", line), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Error Configuring ZNWeb(tlsbind) Server\n", line), std::string::npos) << run.err;
  EXPECT_EQ(sandbox.Configured(View::Native), "No");
  EXPECT_EQ(sandbox.ServiceState(), "absent");
  EXPECT_FALSE(platform::files::IsDirectory(sandbox.PathOf("sendral/.configuredir")));
}

// Links planted in the folders the removal empties go themselves (where the
// system can delete a link to a folder; Wine cannot); what they lead to is
// never touched.
TEST(Unconfigure, LinksInThePurgedFoldersAreNeverFollowed) {
  Sandbox sandbox;
  ASSERT_EQ(sandbox.Config(kPw + " -q").exitCode, 0u);
  const std::string precious = sandbox.Parent() + "/precious";
  ASSERT_EQ(platform::files::CreateDirectories(precious), 0u);
  ASSERT_TRUE(platform::files::WriteAtomically(precious + "/keep", "keep me\n"));
  ASSERT_EQ(platform::files::RemoveDirectory(sandbox.PathOf("sendral/.configuredir")), 0u);
  platform::testonly::FolderLinks links;
  for (const char* link : {"sendral/www/jct/link", "sendral/.configuredir", "probe"}) {
    if (!links.Make(precious, sandbox.PathOf(link))) GTEST_SKIP() << "no links to folders";
  }
  const bool linksCanGo = platform::files::DeleteLink(sandbox.PathOf("probe")) == 0;

  const auto run = sandbox.Unconfig("-deconfig " + kPw + " -q");
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(sandbox.Configured(View::Native), "No");
  EXPECT_EQ(platform::files::ReadAll(precious + "/keep").value_or("(missing)"), "keep me\n");
  if (linksCanGo) {
    EXPECT_FALSE(platform::files::IsLink(sandbox.PathOf("sendral/www/jct/link")));
    EXPECT_FALSE(platform::files::IsLink(sandbox.PathOf("sendral/.configuredir")));
  }
}

// A name holding backslashes, planted in the junction folder (Linux lets a
// name hold one), is left alone: it never leads the removal out of the
// folder.
TEST(Unconfigure, ANameHoldingSeparatorsLeadsTheRemovalNowhereElse) {
  Sandbox sandbox;
  const std::string jct = sandbox.PathOf("sendral/www/jct");
  ASSERT_EQ(platform::files::CreateDirectories(jct), 0u);
  ASSERT_EQ(platform::files::CreateDirectories(sandbox.PathOf("victim")), 0u);
  ASSERT_TRUE(platform::files::WriteAtomically(sandbox.PathOf("victim/important"), "keep me\n"));
  if (!platform::testonly::PlantFileNamed(jct, "..\\..\\..\\victim\\important")) {
    GTEST_SKIP() << "no name holds a backslash here";
  }

  const auto run = sandbox.Unconfig("-q");
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(platform::files::ReadAll(sandbox.PathOf("victim/important")).value_or("(missing)"), "keep me\n");
}

// A -deconfig that stops with status 2 for a missing setting has stopped
// the service (its first change) and changed nothing else.
TEST(Unconfigure, DeconfigureStoppedForAMissingSettingLeavesTheServiceStopped) {
  const struct {
    const char* missing;
    void (*spoil)(const Sandbox&);
  } cases[] = {
      {"computer name",
       [](const Sandbox&) {
         ASSERT_EQ(platform::registry::WriteString(qx::kComputerNameKey, qx::kComputerNameValue, "", View::Native), 0u);
       }},
      {"LDAP host", [](const Sandbox& s) { s.Edit("runtime/etc/ldap.conf", "host = ldap.corp.example", ""); }},
      {"LDAP port", [](const Sandbox& s) { s.Edit("runtime/etc/ldap.conf", "port = 389", ""); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    // The machine's own name is changed only where the machine is a stand-in.
    if (std::string(c.missing) == "computer name" && !platform::testonly::OnStandInMachine()) continue;
    Sandbox sandbox;
    ASSERT_EQ(sandbox.Config(kPw + " -q").exitCode, 0u);
    ASSERT_EQ(sandbox.ServiceState(), "running");
    const std::string authorization = sandbox.Authorization();
    const auto conf = sandbox.Read("sendral/etc/sendrald.conf");
    c.spoil(sandbox);
    const auto run = sandbox.Unconfig("-deconfig " + kPw + " -q");
    EXPECT_EQ(run.exitCode, 2u) << run.err;
    const std::string state = sandbox.ServiceState();
    EXPECT_TRUE(state == "stopped" || state == "pending") << state;
    EXPECT_EQ(sandbox.Configured(View::Native), "Yes");
    EXPECT_EQ(sandbox.Authorization(), authorization);
    EXPECT_EQ(sandbox.Read("sendral/etc/sendrald.conf"), conf);
    EXPECT_EQ(sandbox.Runs("tlsbind.exe").size(), 1u) << "the certificate was unconfigured";
  }
}

TEST(Unconfigure, DeconfigureWithoutPasswordIsACommandLineError) {
  Sandbox sandbox;
  sandbox.SetConfigured(qx::kServerKey, "Yes", View::Native);
  const auto run = sandbox.Unconfig("-deconfig -q");
  EXPECT_EQ(run.exitCode, 2u);
  EXPECT_EQ(run.err, Shown("\nError:  Required flag -m was not specified.\n"));
}

TEST(Unconfigure, UsageListingEndsWithStatusZero) {
  Sandbox sandbox;
  const auto run = sandbox.Unconfig("-?");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(Contains(run.out, "Usage:  znweb_unconfig   options")) << run.out;
}

// The confirmation question is asked on the terminal; only "Yes" goes on.
TEST(Unconfigure, ConfirmationOnTheTerminal) {
  struct Case {
    const char* answer;
    unsigned exitCode;
    bool markerDirGone;
  };
  for (const Case& c : {Case{"n\n", 2, false}, Case{"y\n", 0, true}}) {
    Sandbox sandbox;
    const auto run = platform::capture::RunInTerminal("\"" + qxtest::BinDir() + "/znweb_unconfig\"", c.answer);
    if (!run) GTEST_SKIP() << "no pseudo-terminals here";
    EXPECT_EQ(run->exitCode, c.exitCode) << run->out;
    EXPECT_TRUE(Contains(run->out, "Are you sure you wish to completely remove the RKWeb component?")) << run->out;
    EXPECT_EQ(!sandbox.Read("sendral/.configuredir").has_value() &&
                  !platform::files::IsDirectory(sandbox.PathOf("sendral/.configuredir")),
              c.markerDirGone);
  }
}

// Nobody to ask (no terminal, no visible desktop): nothing is removed, and
// the run says why and how to remove without asking.
TEST(Unconfigure, NoTerminalCountsAsNo) {
  Sandbox sandbox;
  const auto run = sandbox.Unconfig("");
  EXPECT_EQ(run.exitCode, 2u) << run.err;
  EXPECT_EQ(run.err,
            "Nothing was removed: nobody could confirm the removal of the RKWeb component (no terminal, no visible "
            "desktop). With -q znweb_unconfig removes it without asking.\n");
  EXPECT_TRUE(platform::files::IsDirectory(sandbox.PathOf("sendral/.configuredir")));
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The German catalog's texts reach standard error exactly, umlauts included
// (redirected output: the bytes of the ANSI code page, UTF-8 under the
// programs' manifest).
TEST(TranslatedTexts, GermanMessageReachesStandardErrorExactly) {
  Sandbox sandbox;
  qxtest::ScopedEnv lang("LANG", std::string("de_DE.UTF-8"));
  const auto run = sandbox.Unconfig("-q -bogus");
  EXPECT_EQ(run.exitCode, 2u);
  EXPECT_EQ(run.err.rfind("\n\nFehler:  ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("bogus ist keine g\xC3\xBCltige Option und kein g\xC3\xBCltiger Optionswert.\n\n"),
            std::string::npos)
      << run.err;
}

// A server that takes its time to stop: the unconfiguration waits for it, so
// the next configuration finds no service marked for delete.
TEST(SlowServiceStop, UnconfigureWaitsSoThatTheNextConfigurationSucceeds) {
  Sandbox sandbox;
  sandbox.Control("sendrald.exe", "stop_pending_ms=1500\n");
  ASSERT_EQ(sandbox.Config(kPw + " -q").exitCode, 0u);
  const auto unconfig = sandbox.Unconfig("-deconfig " + kPw + " -q");
  EXPECT_EQ(unconfig.exitCode, 0u) << unconfig.err;
  EXPECT_EQ(sandbox.ServiceState(), "absent");
  const auto again = sandbox.Config(kPw + " -q");
  EXPECT_EQ(again.exitCode, 0u) << again.out << again.err;
  EXPECT_EQ(sandbox.ServiceState(), "running");
}

// A removal that did not wait left the service marked for delete: the
// configuration waits for it to go before it registers the service anew.
TEST(SlowServiceStop, ConfigureWaitsForAServiceStillMarkedForDelete) {
  Sandbox sandbox;
  ASSERT_EQ(sandbox.Config(kPw + " -q").exitCode, 0u);
  ASSERT_EQ(sandbox.Unconfig("-deconfig " + kPw + " -q").exitCode, 0u);
  // The server of an earlier installation, running and stopping slowly.
  ASSERT_EQ(RegisterSendralService(platform::registry::View::Native), 0);
  ASSERT_EQ(StartSendralService(), 0);
  sandbox.Control("sendrald.exe", "stop_pending_ms=1500\n");
  {
    uint32_t error = 0;
    auto manager = platform::service::Manager::Open(&error);
    ASSERT_TRUE(manager.has_value());
    auto service = manager->OpenExisting(qx::kServiceName, &error);
    ASSERT_TRUE(service.has_value());
    service->Stop();
    ASSERT_EQ(service->Delete(), 0u);
  }
  EXPECT_NE(sandbox.ServiceState(), "absent");  // still marked for delete
  const auto config = sandbox.Config(kPw + " -q");
  EXPECT_EQ(config.exitCode, 0u) << config.out << config.err;
  EXPECT_EQ(sandbox.ServiceState(), "running");
}

}  // namespace
}  // namespace e2e
