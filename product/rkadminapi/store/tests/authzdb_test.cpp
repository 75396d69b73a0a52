#include "product/rkadminapi/store/authzdb.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rkadmin::authz::Database;

TEST(AuthzDatabase, SurvivesTheRoundTripWithAwkwardText) {
  Database db = rkadmin::authz::Fresh();
  db.groups["odd\tname"] = {"cn=odd\\,x", "two\nlines\r", {"a b", "back\\slash"}};
  db.acls["acl"] = {"", {{"g@dom", "T"}}, {{"u", ""}}, std::string("rTx"), std::nullopt};
  db.objects["/Space"] = {true, 10, "space", "acl"};
  db.objects["/Space/x"] = {false, 5, "", ""};
  const auto parsed = rkadmin::authz::Parse(rkadmin::authz::Serialize(db));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_TRUE(*parsed == db);
}

TEST(AuthzDatabase, RejectsDamagedText) {
  const std::string good = rkadmin::authz::Serialize(rkadmin::authz::Fresh());
  for (const std::string& text : {std::string(), std::string("garbage\n"), good + "member\tno-such-group\tx\n",
                                  good + "object\t/x\tfive\t\t\n", good + "group\tbad\\q\t\t\n"}) {
    EXPECT_FALSE(rkadmin::authz::Parse(text).has_value()) << text;
  }
}

TEST(AuthzDatabase, FreshDatabaseHasTheInstallationGroups) {
  const Database db = rkadmin::authz::Fresh();
  for (const char* group : {"securitygroup", "sendral-servers", "wardend-servers", "qx-admin"}) {
    EXPECT_EQ(db.groups.count(group), 1u) << group;
  }
  EXPECT_NE(db.groups.at("qxacld-servers").dn.find("qxacld-servers"), std::string::npos);
}

TEST(AuthzDatabase, ListingIsSortedAndReadable) {
  Database db;
  db.groups["b"] = {"cn=b", "", {"y", "x"}};
  db.groups["a"] = {"", "first", {}};
  db.acls["acl"] = {"d", {{"g", "T"}}, {{"u", "Tr"}}, std::string("rTx"), std::string("T")};
  db.objects["/S/h"] = {false, 5, "", ""};
  db.objects["/S"] = {true, 10, "", "acl"};
  EXPECT_EQ(rkadmin::authz::Describe(db),
            "group a\n  description: first\n"
            "group b\n  dn: cn=b\n  member: x\n  member: y\n"
            "acl acl\n  description: d\n  group g: T\n  user u: Tr\n  any-other: rTx\n  unauthenticated: T\n"
            "objectspace /S\n  type: 10\n  acl: acl\n"
            "object /S/h\n  type: 5\n");
}

}  // namespace
