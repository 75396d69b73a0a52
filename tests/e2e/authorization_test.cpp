// The server's authorization objects as the management server holds them
// after a configuration and after a deconfiguration, per user registry, and
// the programs' reports when the registry lacks what they name.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/sandbox_fixture.h"

namespace e2e {
namespace {

const std::string kPw = "-m " + kAdminPassword;

// What a configuration adds to a fresh installation's database and keeps
// after the deconfiguration. {at} stands for the domain qualification of
// the ACL entries, {container} for where the registry keeps groups.
constexpr const char* kKept =
    "group: su-admins\n"
    "group su-admins dn: cn=su-admins,{container}\n"
    "group su-admins description: USE WITH CAUTION - Members of this group can impersonate other users via the "
    "Switch User operation.\n"
    "group: su-excluded\n"
    "group su-excluded dn: cn=su-excluded,{container}\n"
    "group su-excluded description: Members of this group cannot be impersonated using the Switch User "
    "operation.\n"
    "acl: default-sendral\n"
    "acl default-sendral description: Default Sendral ACL\n"
    "acl default-sendral group qx-admin{at}: Tcmdbvarxls\n"
    "acl default-sendral group sendral-servers{at}: Tgmdbrxls\n"
    "acl default-sendral user sec_master{at}: TcmdbBvarxls\n"
    "acl default-sendral any-other: rTx\n"
    "acl default-sendral unauthenticated: T\n"
    "objectspace: /Sendral\n"
    "objectspace /Sendral type: 10\n"
    "objectspace /Sendral description: Sendral Objectspace\n"
    "objectspace /Sendral acl: default-sendral\n";

// What belongs to the one server and goes with its deconfiguration.
// {server} stands for the server's principal.
constexpr const char* kServer =
    "user: {server}\n"
    "group securitygroup member: {server}\n"
    "group sendral-servers member: {server}\n"
    "group wardend-servers member: {server}\n"
    "object: /Sendral/web01\n"
    "object /Sendral/web01 type: 5\n"
    "object /Sendral/web01 description: Sendral Server Object\n";

struct RegistryCase {
  const char* name;
  const char* createArgs;
  const char* server;
  const char* at;
  const char* container;
  friend void PrintTo(const RegistryCase& c, std::ostream* os) { *os << c.name; }
};

const RegistryCase kRegistries[] = {
    {"Ldap", "", "sendrald/web01", "", "cn=SecurityGroups,secAuthority=Default"},
    {"ActiveDirectory", "--registry active_directory", "sendrald-web01", "", "cn=Users,dc=corp,dc=example"},
    {"ActiveDirectoryMultiDomain", "--registry active_directory --multi-domain", "sendrald-web01", "@corp.example.",
     "cn=Users,dc=corp,dc=example"},
    {"Merrow", "--registry merrow", "sendrald/web01", "", "cn=SecurityGroups,secAuthority=Default"},
};

std::string Expand(std::string text, const RegistryCase& c) {
  const std::pair<std::string, std::string> slots[] = {
      {"{server}", c.server}, {"{at}", c.at}, {"{container}", c.container}};
  for (const auto& [slot, value] : slots) {
    for (auto at = text.find(slot); at != std::string::npos; at = text.find(slot, at + value.size())) {
      text.replace(at, slot.size(), value);
    }
  }
  return text;
}

std::set<std::string> Lines(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// The listing must be the fresh one plus exactly `added`: every line
// missing and every line too many is named.
void ExpectListing(const std::string& listing, const std::string& fresh, const std::string& added) {
  std::set<std::string> expected = Lines(fresh);
  const std::set<std::string> extra = Lines(added);
  expected.insert(extra.begin(), extra.end());
  const std::set<std::string> actual = Lines(listing);
  std::vector<std::string> missing, unexpected;
  for (const auto& line : expected) {
    if (actual.count(line) == 0) missing.push_back(line);
  }
  for (const auto& line : actual) {
    if (expected.count(line) == 0) unexpected.push_back(line);
  }
  EXPECT_EQ(missing, std::vector<std::string>()) << listing;
  EXPECT_EQ(unexpected, std::vector<std::string>()) << listing;
}

class AuthorizationObjects : public ::testing::TestWithParam<RegistryCase> {};

TEST_P(AuthorizationObjects, AreTheServersAfterConfigurationAndGoneAfterDeconfiguration) {
  const RegistryCase& c = GetParam();
  Sandbox sandbox(c.createArgs);
  const std::string fresh = sandbox.Authorization();
  ASSERT_NE(fresh, "");

  const auto config = sandbox.Config(kPw + " -q");
  ASSERT_EQ(config.exitCode, 0u) << config.out << config.err;
  ExpectListing(sandbox.Authorization(), fresh, Expand(std::string(kKept) + kServer, c));

  const auto deconfig = sandbox.Unconfig("-deconfig " + kPw + " -q");
  ASSERT_EQ(deconfig.exitCode, 0u) << deconfig.out << deconfig.err;
  EXPECT_EQ(deconfig.err, "");
  ExpectListing(sandbox.Authorization(), fresh, Expand(kKept, c));

  // A second configuration finds the shared objects and adds the server's
  // own again.
  const auto again = sandbox.Config(kPw + " -q");
  ASSERT_EQ(again.exitCode, 0u) << again.out << again.err;
  ExpectListing(sandbox.Authorization(), fresh, Expand(std::string(kKept) + kServer, c));
}

INSTANTIATE_TEST_SUITE_P(Registries, AuthorizationObjects, ::testing::ValuesIn(kRegistries),
                         [](const auto& info) { return std::string(info.param.name); });

// The server's identity is registered by the certificate tool; a tool that
// ends well without registering it leaves a server the registry does not
// know, which the management server refuses to make a member.
TEST(AuthorizationObjects, ServerTheRegistryDoesNotKnowIsReported) {
  Sandbox sandbox;
  sandbox.Control("tlsbind.exe", "exit=0\n");
  const auto run = sandbox.Config(kPw + " -q");
  EXPECT_EQ(run.exitCode, 4u);
  EXPECT_EQ(run.err, "qxadmin_group_addmember(securitygroup)\n\nThe user sendrald/web01 does not exist.\n");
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
