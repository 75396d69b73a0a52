// The server's authorization objects made and removed against the stand-in
// administration library, over a sandbox database and the sandbox's own
// management server, which the test runs in-process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "config/sdconfig.h"
#include "config/tests/memory_record.h"
#include "product/rkadminapi/rkadminapi.h"
#include "product/rkadminapi/store/authzdb.h"
#include "product/rkadminapi/tests/manager_stub.h"
#include "tests/support/testsupport.h"

namespace {

using rkadmin::authz::Acl;
using rkadmin::authz::Database;
using rkadmin::authz::ProtectedObject;

// Groups that gain the server's principal on creation and lose it on removal; the groups
// themselves stay.
constexpr const char* kServerGroups[] = {"securitygroup", "sendral-servers", "wardend-servers"};
// The principal for "host1", the host name the tests pass. It holds for the "ldap" runs; under the
// multi-domain registry the member is stored as "sendrald-host1".
constexpr const char* kPrincipal = "sendrald/host1";
const rkadmin::authz::Registry kMultiDomain{"active_directory", "corp.example", true};

class StoreTest : public StandInTest {
 protected:
  // sdazn_create_objects with its output captured; returns its result.
  int Create(qxadmin_context* context, std::string* errors) {
    // Starts the run with nothing recorded as unfinished; whatever the run leaves in this record
    // is dropped on return.
    MemoryRecord none;
    return Create(context, errors, none);
  }
  // Overwrites `errors` on each call, so one string can serve several runs and holds only the last
  // one's output.
  int Create(qxadmin_context* context, std::string* errors, UnfinishedObjectRecord& record) {
    const qxtest::Printed run =
        qxtest::CaptureOutput([&] { return sdazn_create_objects(context, "host1", "ldap", nullptr, record); });
    *errors = run.err;
    return run.result;
  }
};

TEST_F(StoreTest, FirstRunCreatesEveryObject) {
  qxadmin_context* context = Login();
  ASSERT_NE(context, nullptr);
  std::string errors;
  EXPECT_EQ(Create(context, &errors), 1);
  EXPECT_EQ(errors, "");

  const Database db = Stored();
  // at() throws for a missing name, so an absent object fails the test instead of being compared
  // as a default value.
  for (const char* group : kServerGroups) EXPECT_THAT(db.groups.at(group).members, ::testing::Contains(kPrincipal));
  // The ACL is attached to "/Sendral" only; the host's own object is stored with an empty ACL
  // name.
  EXPECT_EQ(db.objects.at("/Sendral"), (ProtectedObject{true, 10, "Sendral Objectspace", "default-sendral"}));
  EXPECT_EQ(db.objects.at("/Sendral/host1"), (ProtectedObject{false, 5, "Sendral Server Object", ""}));
  EXPECT_EQ(db.acls.at("default-sendral"), (Acl{"Default Sendral ACL",
                                                {{"qx-admin", "Tcmdbvarxls"}, {"sendral-servers", "Tgmdbrxls"}},
                                                {{"sec_master", "TcmdbBvarxls"}},
                                                "rTx",
                                                "T"}));
  EXPECT_EQ(db.groups.at("su-admins").dn, "cn=su-admins,cn=SecurityGroups,secAuthority=Default");
  EXPECT_EQ(db.groups.at("su-admins").description,
            "USE WITH CAUTION - Members of this group can impersonate other users via the Switch User operation.");
  EXPECT_EQ(db.groups.at("su-excluded").dn, "cn=su-excluded,cn=SecurityGroups,secAuthority=Default");
  EXPECT_EQ(db.groups.at("su-excluded").description,
            "Members of this group cannot be impersonated using the Switch User operation.");
}

TEST_F(StoreTest, SecondRunChangesNothing) {
  qxadmin_context* context = Login();
  std::string errors;
  ASSERT_EQ(Create(context, &errors), 1);
  const std::string before = DatabaseFile();
  EXPECT_EQ(Create(context, &errors), 1);
  EXPECT_EQ(errors, "");
  // Compares the file's text, not the parsed database, so a rewrite that only changed order or
  // layout would fail too.
  EXPECT_EQ(DatabaseFile(), before);
}

// What a configuration killed half-way leaves, with the object it was
// building recorded: the ACL created but not yet described, filled or
// attached, or a switch-user group created but not yet described. The next
// run finishes it, clears the record and touches nothing else.
TEST_F(StoreTest, NextRunFinishesTheRecordedObject) {
  qxadmin_context* context = Login();
  std::string errors;
  ASSERT_EQ(Create(context, &errors), 1);
  const Database complete = Stored();
  for (const char* unfinished : {"default-sendral", "su-excluded"}) {
    // Each round starts from a copy of the complete state, so the damage of the first round can't
    // leak into the second.
    Database interrupted = complete;
    if (std::string(unfinished) == "default-sendral") {
      interrupted.acls.at("default-sendral") = Acl{};
      // The ACL has to be detached as well as emptied, because attaching it is the last part of
      // the work the next run must make up for.
      interrupted.objects.at("/Sendral").acl.clear();
    } else {
      interrupted.groups.at("su-excluded").description.clear();
    }
    Store(interrupted);
    MemoryRecord record({unfinished});
    EXPECT_EQ(Create(context, &errors, record), 1) << unfinished;
    EXPECT_EQ(errors, "");
    // Comparing the whole database covers both halves of the rule: the recorded object is
    // finished, and no other object differs.
    EXPECT_EQ(Stored(), complete) << unfinished;
    // A name left here would make a later run treat the finished object as unfinished and
    // overwrite an administrator's changes.
    EXPECT_TRUE(record.Names().empty());
  }
}

// The same objects changed by an administrator (nothing recorded) stay as
// they are.
TEST_F(StoreTest, UnrecordedObjectsAreLeftAsTheyAre) {
  qxadmin_context* context = Login();
  std::string errors;
  ASSERT_EQ(Create(context, &errors), 1);
  // Does the same damage as the previous test, to both objects at once. The empty record is what
  // makes the difference: without a name in it, a bare ACL counts as somebody's choice.
  Database changed = Stored();
  changed.acls.at("default-sendral") = Acl{};
  changed.objects.at("/Sendral").acl.clear();
  changed.groups.at("su-excluded").description.clear();
  Store(changed);
  MemoryRecord record;
  EXPECT_EQ(Create(context, &errors, record), 1);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(Stored(), changed);
}

TEST_F(StoreTest, RemovalLeavesOnlyTheSharedObjects) {
  qxadmin_context* context = Login();
  std::string errors;
  ASSERT_EQ(Create(context, &errors), 1);
  // The expectation is the full state minus what belongs to host1: its three memberships and its
  // object. The ACL, "/Sendral" and the switch-user groups must survive, since other hosts may use
  // them.
  Database expected = Stored();
  for (const char* group : kServerGroups) expected.groups.at(group).members.erase(kPrincipal);
  expected.objects.erase("/Sendral/host1");

  const qxtest::Printed removal = qxtest::CaptureOutput([&] { return sdazn_remove_objects(context, "host1", "ldap"); });
  EXPECT_EQ(removal.result, 1);
  EXPECT_EQ(removal.err, "");
  EXPECT_EQ(Stored(), expected);
}

TEST_F(StoreTest, RemovingTwiceReportsWhatIsGone) {
  qxadmin_context* context = Login();
  std::string errors;
  ASSERT_EQ(Create(context, &errors), 1);
  ASSERT_EQ(sdazn_remove_objects(context, "host1", "ldap"), 1);
  const qxtest::Printed second = qxtest::CaptureOutput([&] { return sdazn_remove_objects(context, "host1", "ldap"); });
  // The result is still 1: an object that is already gone is reported but doesn't fail the
  // removal. Both reports appear, so the run went on after the first of them.
  EXPECT_EQ(second.result, 1);
  EXPECT_THAT(second.err, ::testing::AllOf(::testing::HasSubstr("qxadmin_group_removemember(wardend-servers)\n\n"),
                                           ::testing::HasSubstr("qxadmin_protobj_delete(/Sendral/host1)\n\n")));
}

TEST_F(StoreTest, MultiDomainRegistryTakesNamesWithItsDomain) {
  sandbox_.UseRegistry(kMultiDomain);
  qxadmin_context* context = nullptr;
  qxadmin_response* response = nullptr;
  // Logs in directly because the administrator's name must carry the domain here, with the same
  // trailing dot as the domain passed to the runs below.
  ASSERT_EQ(
      qxadmin_context_createdefault("sec_master@corp.example.", SandboxWithManager::kPassword, &context, &response), 1);
  qxadmin_free(response);
  const qxtest::Printed otherDomain = qxtest::CaptureOutput(
      [&] { return sdazn_create_objects(context, "host1", "active_directory", "other.example."); });
  EXPECT_EQ(otherDomain.result, 0);
  // The whole output is this one report, so the memberships made before the ACL entries went
  // through, and the run stopped at the first group name with a foreign domain.
  EXPECT_EQ(otherDomain.err, "qxadmin_acl_setgroup(qx-admin)\n\nThe group qx-admin@other.example. does not exist.\n");

  sandbox_.UseRegistry(kMultiDomain);
  const qxtest::Printed ownDomain = qxtest::CaptureOutput(
      [&] { return sdazn_create_objects(context, "host1", "active_directory", "corp.example."); });
  EXPECT_EQ(ownDomain.result, 1);
  EXPECT_EQ(ownDomain.err, "");
  const Database db = Stored();
  // ACL entries keep the name with its domain, while the database lists the groups themselves
  // under plain names such as "securitygroup".
  EXPECT_EQ(db.acls.at("default-sendral").groups,
            (std::map<std::string, std::string>{{"qx-admin@corp.example.", "Tcmdbvarxls"},
                                                {"sendral-servers@corp.example.", "Tgmdbrxls"}}));
  EXPECT_EQ(db.groups.at("securitygroup").members, (std::set<std::string>{"sec_master", "sendrald-host1"}));
  // The group's DN follows the domain: "corp.example." gives "dc=corp,dc=example", in place of the
  // "secAuthority=Default" suffix seen with the plain registry.
  EXPECT_EQ(db.groups.at("su-admins").dn, "cn=su-admins,cn=Users,dc=corp,dc=example");
}

TEST_F(StoreTest, EveryCallFailsWhileTheManagerDoesNotAnswer) {
  qxadmin_context* context = Login();
  ASSERT_NE(context, nullptr);
  const std::string before = DatabaseFile();
  // Stopped only after the login, so that the creation below has a valid context and fails in its
  // calls, not for want of one.
  sandbox_.StopManager();

  qxadmin_context* refused = nullptr;
  qxadmin_response* response = nullptr;
  EXPECT_NE(qxadmin_context_createdefault("sec_master", SandboxWithManager::kPassword, &refused, &response), 1);
  EXPECT_EQ(refused, nullptr);
  // An assertion, because reading message 0 below needs it to exist. A refused login gives no
  // context but still hands out a response that the caller must free.
  ASSERT_EQ(qxadmin_response_getcount(response), 1);
  EXPECT_THAT(qxadmin_response_getmessage(response, 0), ::testing::HasSubstr("does not answer"));
  qxadmin_free(response);

  std::string errors;
  EXPECT_EQ(Create(context, &errors), 0);
  // Adding the principal to the first group is the first call of a creation, so that is the one
  // reported.
  EXPECT_THAT(errors, ::testing::StartsWith("qxadmin_group_addmember(securitygroup)\n\nThe management server at"));
  EXPECT_EQ(DatabaseFile(), before);
}

TEST_F(StoreTest, DamagedDatabaseIsLeftAlone) {
  qxadmin_context* context = Login();
  // Damages the file after the login, so the failure arises when the creation uses the database.
  sandbox_.Dir().Write("manager/authz.db", "not a database\n");
  std::string errors;
  EXPECT_EQ(Create(context, &errors), 0);
  EXPECT_THAT(errors, ::testing::HasSubstr("damaged"));
  // The unreadable file must stay byte for byte as it was; replacing it with a fresh database
  // would destroy what could still be recovered.
  EXPECT_EQ(DatabaseFile(), "not a database\n");
}

}  // namespace
