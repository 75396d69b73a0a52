// The programs against a registry that lacks what they name: the
// management server's refusal reaches standard error through the programs'
// own failure reports.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/e2e/sandbox_fixture.h"

namespace e2e {
namespace {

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
  EXPECT_EQ(sandbox.Configured(), "Working");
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
  EXPECT_EQ(sandbox.Configured(), std::nullopt);
}

}  // namespace
}  // namespace e2e
