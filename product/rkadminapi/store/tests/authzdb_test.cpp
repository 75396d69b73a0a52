/*
 * Tests the authorization database through its public functions: the text form and its refusal of
 * damaged input, the contents of a fresh database, how names depend on the registry, the removal
 * of users, and the listing. Each test that changes a database builds its own, so the tests share
 * only the constant registries below and can run in any order.
 */
#include "product/rkadminapi/store/authzdb.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rkadmin::authz::Database;
using rkadmin::authz::Registry;

const Registry kLdap{"ldap", "", false};
// Differs from kMultiDomain in the flag alone, so a different result for the same name comes from
// that flag.
const Registry kActiveDirectory{"active_directory", "corp.example", false};
const Registry kMultiDomain{"active_directory", "corp.example", true};

TEST(AuthzDatabase, SurvivesTheRoundTripWithAwkwardText) {
  for (const Registry& registry : {kLdap, kActiveDirectory, kMultiDomain, Registry{"merrow", "", false}}) {
    Database db = rkadmin::authz::Fresh(registry);
    // Tabs, line breaks and backslashes have a meaning in the stored text, so these values come
    // back intact only if they are escaped.
    db.users.insert("sendrald/host\t1");
    db.groups["odd\tname"] = {"cn=odd\\,x", "two\nlines\r", {"a b", "back\\slash"}};
    // Empty permission letters for "u" and the absent unauthenticated entry are different things,
    // and the round trip has to keep them apart.
    db.acls["acl"] = {"", {{"g@dom", "T"}}, {{"u", ""}}, std::string("rTx"), std::nullopt};
    db.objects["/Space"] = {true, 10, "space", "acl"};
    db.objects["/Space/x"] = {false, 5, "", ""};
    const auto parsed = rkadmin::authz::Parse(rkadmin::authz::Serialize(db));
    ASSERT_TRUE(parsed.has_value()) << registry.kind;
    EXPECT_TRUE(*parsed == db) << registry.kind;
  }
}

TEST(AuthzDatabase, RejectsDamagedText) {
  // Valid by itself, so where a line is appended to it, that line alone is the reason for the
  // refusal.
  const std::string good = rkadmin::authz::Serialize(rkadmin::authz::Fresh(kLdap));
  const std::string header = "qx-authz-db 1\n";
  // The appended lines are a member of an unknown group, a type that is no number, an unknown
  // escape and a user listed twice. The last four texts have the right header but no valid
  // registry line: it is absent, or its kind or domain mode is not a known word.
  for (const std::string& text :
       {std::string(), std::string("garbage\n"), good + "member\tno-such-group\tx\n", good + "object\t/x\tfive\t\t\n",
        good + "group\tbad\\q\t\t\n", good + "user\tsec_master\n", header, header + "group\tg\t\t\n",
        header + "registry\tLDAP\t\tsingle-domain\n", header + "registry\tldap\t\tboth\n"}) {
    EXPECT_FALSE(rkadmin::authz::Parse(text).has_value()) << text;
  }
}

TEST(AuthzDatabase, FreshDatabaseHasTheAdministratorAndTheRuntimeGroups) {
  const Database ldap = rkadmin::authz::Fresh(kLdap);
  EXPECT_EQ(ldap.users, (std::set<std::string>{"sec_master"}));
  for (const char* group : {"securitygroup", "sendral-servers", "wardend-servers", "qx-admin", "qxacld-servers"}) {
    EXPECT_EQ(ldap.groups.count(group), 1u) << group;
  }
  EXPECT_EQ(ldap.groups.at("qxacld-servers").dn, "cn=qxacld-servers,cn=SecurityGroups,secAuthority=Default");
  // The container follows from the domain, one dc part for each label: "corp.example" becomes
  // "dc=corp,dc=example".
  EXPECT_EQ(rkadmin::authz::Fresh(kMultiDomain).groups.at("qxacld-servers").dn,
            "cn=qxacld-servers,cn=Users,dc=corp,dc=example");
}

// One name looked up in one registry. `local` is what LocalName should give, empty when the name
// is to be refused; `administratorLogin` is the expected answer of IsAdministratorLogin.
struct NameCase {
  const Registry* registry;
  const char* name;
  std::optional<std::string> local;
  bool administratorLogin;
};

TEST(AuthzDatabase, NamesCarryOnlyTheDomainOfAMultiDomainRegistry) {
  // Without the multi-domain flag even the registry's own domain is refused. With it, one final
  // full stop is accepted but two are not, and neither the name nor the domain may be empty.
  // "sec_masterx" catches a comparison that looks only at the start of the name.
  const NameCase cases[] = {
      {&kLdap, "sec_master", "sec_master", true},
      {&kLdap, "sec_master@corp.example", std::nullopt, false},
      {&kActiveDirectory, "sec_master", "sec_master", true},
      {&kActiveDirectory, "qx-admin@corp.example", std::nullopt, false},
      {&kMultiDomain, "sec_master", "sec_master", true},
      {&kMultiDomain, "sec_master@corp.example", "sec_master", true},
      {&kMultiDomain, "sec_master@corp.example.", "sec_master", true},
      {&kMultiDomain, "sec_master@corp.example..", std::nullopt, false},
      {&kMultiDomain, "sec_master@other.example", std::nullopt, false},
      {&kMultiDomain, "sec_master@", std::nullopt, false},
      {&kMultiDomain, "qx-admin@corp.example.", "qx-admin", false},
      {&kMultiDomain, "@corp.example", std::nullopt, false},
      {&kMultiDomain, "sec_masterx@corp.example", "sec_masterx", false},
  };
  for (const NameCase& c : cases) {
    const std::string where =
        std::string(c.name) + " in " + (c.registry->multiDomain ? "multi-domain " : "") + c.registry->kind;
    EXPECT_EQ(rkadmin::authz::LocalName(*c.registry, c.name), c.local) << where;
    EXPECT_EQ(rkadmin::authz::IsAdministratorLogin(*c.registry, c.name), c.administratorLogin) << where;
  }
}

TEST(AuthzDatabase, ActiveDirectoryKeepsTheServerWithoutSlash) {
  EXPECT_EQ(rkadmin::authz::ServerPrincipal(kLdap, "sendrald/host1"), "sendrald/host1");
  EXPECT_EQ(rkadmin::authz::ServerPrincipal(Registry{"merrow", "", false}, "sendrald/host1"), "sendrald/host1");
  EXPECT_EQ(rkadmin::authz::ServerPrincipal(kMultiDomain, "sendrald/host1"), "sendrald-host1");
}

TEST(AuthzDatabase, RemovedUserLeavesGroupsAndAclEntries) {
  Database db = rkadmin::authz::Fresh(kMultiDomain);
  ASSERT_TRUE(rkadmin::authz::AddUser(db, "sendrald-host1"));
  // A duplicate is reported as nothing to change.
  EXPECT_FALSE(rkadmin::authz::AddUser(db, "sendrald-host1"));
  db.groups.at("securitygroup").members.insert("sendrald-host1");
  // The user entry is spelled with the domain and a final full stop, so removal has to compare
  // local names, not the raw text. The group entry has the plain name and must stay all the same.
  db.acls["acl"] = {
      "", {{"sendrald-host1", "T"}}, {{"sendrald-host1@corp.example.", "T"}, {"sec_master", "T"}}, {}, {}};
  ASSERT_TRUE(rkadmin::authz::RemoveUser(db, "sendrald-host1"));
  EXPECT_EQ(db.users.count("sendrald-host1"), 0u);
  EXPECT_EQ(db.groups.at("securitygroup").members, (std::set<std::string>{"sec_master"}));
  EXPECT_EQ(db.acls.at("acl").users, (std::map<std::string, std::string>{{"sec_master", "T"}}));
  EXPECT_EQ(db.acls.at("acl").groups.size(), 1u) << "a group entry of the same name is another principal's";
  EXPECT_FALSE(rkadmin::authz::RemoveUser(db, "sendrald-host1"));
}

// The database is filled by hand, not by Fresh, so the expected text holds nothing but the facts
// set here. Users, members and groups go in out of order to show the sorting.
TEST(AuthzDatabase, ListingIsOneSortedFactALine) {
  Database db;
  db.registry = kMultiDomain;
  db.users = {"u2", "u1"};
  db.groups["b"] = {"cn=b", "", {"y", "x"}};
  // Has no DN and no members, so the listing must leave those lines out rather than print them
  // empty.
  db.groups["a"] = {"", "first", {}};
  db.acls["acl"] = {"d", {{"g", "T"}}, {{"u", "Tr"}}, std::string("rTx"), std::string("T")};
  // Added before its object space, yet listed after it, because "/S" sorts before "/S/h".
  db.objects["/S/h"] = {false, 5, "", ""};
  db.objects["/S"] = {true, 10, "", "acl"};
  EXPECT_EQ(rkadmin::authz::Describe(db),
            "registry: active_directory\n"
            "registry domain: corp.example (multi-domain)\n"
            "user: u1\n"
            "user: u2\n"
            "group: a\n"
            "group a description: first\n"
            "group: b\n"
            "group b dn: cn=b\n"
            "group b member: x\n"
            "group b member: y\n"
            "acl: acl\n"
            "acl acl description: d\n"
            "acl acl group g: T\n"
            "acl acl user u: Tr\n"
            "acl acl any-other: rTx\n"
            "acl acl unauthenticated: T\n"
            "objectspace: /S\n"
            "objectspace /S type: 10\n"
            "objectspace /S acl: acl\n"
            "object: /S/h\n"
            "object /S/h type: 5\n");
}

}  // namespace
