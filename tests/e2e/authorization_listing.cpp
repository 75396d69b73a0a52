#include "tests/e2e/authorization_listing.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace e2e {
namespace {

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
// {server} stands for the server's principal, {host} for its host name.
constexpr const char* kServer =
    "user: {server}\n"
    "group securitygroup member: {server}\n"
    "group sendral-servers member: {server}\n"
    "group wardend-servers member: {server}\n"
    "object: /Sendral/{host}\n"
    "object /Sendral/{host} type: 5\n"
    "object /Sendral/{host} description: Sendral Server Object\n";

struct RegistryCase {
  const char* createArgs;
  const char* server;
  const char* at;
  const char* container;
};

// Per sandbox, by its "qx-sandbox create" arguments: the server's
// principal, the ACL entries' domain qualification, the group container.
const RegistryCase kRegistries[] = {
    {"", "sendrald/{host}", "", "cn=SecurityGroups,secAuthority=Default"},
    {"--registry active_directory", "sendrald-{host}", "", "cn=Users,dc=corp,dc=example"},
    {"--registry active_directory --multi-domain", "sendrald-{host}", "@corp.example.", "cn=Users,dc=corp,dc=example"},
    {"--registry merrow", "sendrald/{host}", "", "cn=SecurityGroups,secAuthority=Default"},
};

std::string Expand(std::string text, const RegistryCase& c, const std::string& host) {
  // The principal holds {host} itself, so it is expanded first.
  const std::pair<std::string, std::string> slots[] = {
      {"{server}", c.server}, {"{host}", host}, {"{at}", c.at}, {"{container}", c.container}};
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

}  // namespace

void ExpectAuthorizationObjects(const std::string& listing, const std::string& fresh, const std::string& createArgs,
                                const std::string& host, bool serverConfigured) {
  for (const RegistryCase& c : kRegistries) {
    if (createArgs != c.createArgs) continue;
    ExpectListing(listing, fresh, Expand(std::string(kKept) + (serverConfigured ? kServer : ""), c, host));
    return;
  }
  ADD_FAILURE() << "no expected listing for a sandbox made with \"" << createArgs << "\"";
}

}  // namespace e2e
