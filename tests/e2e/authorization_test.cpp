// The programs against a registry that lacks what they name: the
// management server's refusal reaches standard error through the programs'
// own failure reports.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/registry.h"
#include "qxsetup/keys.h"
#include "tests/e2e/sandbox_fixture.h"

namespace e2e {
namespace {

using platform::registry::View;

const std::string kPw = "-m " + kAdminPassword;

// The server's identity is registered by the certificate tool; a tool that
// ends well without registering it leaves a server the registry does not
// know, which the management server refuses to make a member.
TEST(AuthorizationObjects, ServerTheRegistryDoesNotKnowIsReported) {
  Sandbox sandbox;
  sandbox.Control("tlsbind.exe", "exit=0\n");
  const auto run = sandbox.Config(kPw + " -q");
  EXPECT_EQ(run.exitCode, 4u);
  EXPECT_EQ(run.err,
            "qxadmin_group_addmember(securitygroup)\n\nThe user sendrald/" + sandbox.HostName() + " does not exist.\n");
  EXPECT_EQ(sandbox.Configured(View::Native), "Working");
}

// The administrator logs in under the name the registry knows: in a
// multi-domain Active Directory that is sec_master@ and the configured
// domain, which the configuration program computes from the domain's DN.
TEST(AuthorizationObjects, LoginNamesTheRegistrysDomain) {
  Sandbox sandbox("--registry active_directory --multi-domain");
  sandbox.Edit("runtime/etc/activedir.conf", "domain = dc=corp,dc=example", "domain = dc=other,dc=example");
  const auto run = sandbox.Config(kPw + " -q");
  EXPECT_EQ(run.exitCode, 2u);
  EXPECT_EQ(run.err, "\nAuthentication failed: the user name or the password is not valid.\n");
  EXPECT_EQ(sandbox.Configured(View::Native), std::nullopt);
}

// The server key holds "Unfinished" only while it names an object that a
// configuration was building: a clean configuration deletes it, the
// deconfiguration keeps a name (the next configuration finishes that object)
// and deletes an empty record, and the removal deletes it whatever it holds.
TEST(AuthorizationObjects, UnfinishedRecordExistsOnlyWhileItNamesAnObject) {
  const struct {
    const char* name;
    std::optional<std::string> beforeDeconfiguration;  // as an interrupted or older run left it
    std::optional<std::string> afterDeconfiguration;
  } cases[] = {
      {"clean runs", std::nullopt, std::nullopt},
      {"an empty record", std::string(), std::nullopt},
      {"an unfinished ACL", std::string("default-sendral"), std::string("default-sendral")},
  };
  for (const auto& c : cases) {
    Sandbox sandbox;
    const auto unfinished = [] {
      auto raw = platform::registry::ReadValue(qx::kServerKey, "Unfinished", View::Native);
      while (raw && !raw->empty() && raw->back() == '\0') raw->pop_back();
      return raw;
    };
    const auto configured = sandbox.Config(kPw + " -q");
    ASSERT_EQ(configured.exitCode, 0u) << c.name << configured.err;
    EXPECT_EQ(unfinished(), std::nullopt) << c.name;
    if (c.beforeDeconfiguration) {
      ASSERT_EQ(platform::registry::WriteString(qx::kServerKey, "Unfinished", *c.beforeDeconfiguration, View::Native),
                0u);
    }
    const auto deconfigured = sandbox.Unconfig("-deconfig " + kPw + " -q");
    ASSERT_EQ(deconfigured.exitCode, 0u) << c.name << deconfigured.err;
    EXPECT_EQ(unfinished(), c.afterDeconfiguration) << c.name;
    const auto removed = sandbox.Unconfig("-q");
    ASSERT_EQ(removed.exitCode, 0u) << c.name << removed.err;
    EXPECT_EQ(unfinished(), std::nullopt) << c.name;
  }
}

}  // namespace
}  // namespace e2e
