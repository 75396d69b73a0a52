/*
 * Drives the qxadmin_* calls, and the sdazn_create_objects and sdazn_remove_objects steps that
 * report through them, against a manager in a sandbox. A typical test logs in through the library,
 * makes its calls and then checks the outcome by a second route: it reads the authorization
 * database under the sandbox root, either parsed for comparison by value or as raw bytes to show
 * that a call changed nothing. Messages are checked as well, from the response object or from
 * captured standard error. Two case tables cover the login and refusal rules; where a test selects
 * a registry, it does so before logging in. The last tests take the manager away, put a false one
 * on its port, or damage the database.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "config/sdconfig.h"
#include "config/tests/memory_record.h"
#include "platform/files.h"
#include "platform/net.h"
#include "product/rkadminapi/backend.h"
#include "product/rkadminapi/handshake/manager.h"
#include "product/rkadminapi/rkadminapi.h"
#include "product/rkadminapi/store/authzdb.h"
#include "product/rkadminapi/tests/manager_stub.h"

namespace rkadmin::authz {
// Failed comparisons show the readable listing.
void PrintTo(const Database& database, std::ostream* out) { *out << "\n" << Describe(database); }
}  // namespace rkadmin::authz

namespace {

using rkadmin::authz::Acl;
using rkadmin::authz::Database;
using rkadmin::authz::ProtectedObject;

// The groups that gain the server's principal on creation and lose it on removal. The groups
// themselves are shared and outlive the server's removal.
constexpr const char* kServerGroups[] = {"securitygroup", "sendral-servers", "wardend-servers"};
// The member name expected for host1 with the "ldap" registry type. With "active_directory" the
// same host appears as sendrald-host1, so this constant does not fit the multi-domain test.
constexpr const char* kPrincipal = "sendrald/host1";

// Gives each test its own sandbox, since gtest builds a new fixture object per test. The helpers
// split in two: Login and Create go through the library, while Stored, DatabaseFile and Store work
// on the database file directly, so a wrong answer from the library cannot hide a wrong file.
class StoreTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a sandbox
  // that did not come up.
  void SetUp() override { ASSERT_TRUE(sandbox_.Ready()); }

  // Returns the administrator's context, or null if the login failed. It uses EXPECT because
  // ASSERT needs a function returning void, so a test that must not go on with null has to assert
  // that itself.
  qxadmin_context* Login() {
    qxadmin_context* context = nullptr;
    qxadmin_response* response = nullptr;
    EXPECT_EQ(qxadmin_context_createdefault("sec_master", SandboxWithManager::kPassword, &context, &response), 1);
    qxadmin_free(response);
    return context;
  }

  // Parses the file afresh on each call. A file that cannot be loaded becomes an empty Database,
  // which then shows up as a failed comparison or as an exception from at() in the calling test.
  Database Stored() const {
    const auto database = rkadmin::authz::Load(sandbox_.Root());
    return database.value_or(Database{});
  }

  // The raw bytes, for tests that require a file to stay exactly as it was; comparing parsed
  // values would miss a change in layout. An unreadable file gives an empty string.
  std::string DatabaseFile() const {
    return platform::files::ReadAll(rkadmin::authz::DatabasePath(sandbox_.Root())).value_or(std::string());
  }

  // sdazn_create_objects with standard error captured; returns its result.
  int Create(qxadmin_context* context, std::string* errors) {
    // An empty record means that no object is marked as unfinished, which is the ordinary case. It
    // is a local, so it lives exactly as long as the call that refers to it.
    MemoryRecord none;
    return Create(context, errors, none);
  }
  // As above, but the caller supplies the record and can inspect it afterwards. The errors string
  // is overwritten rather than appended to, so it holds the output of the latest run only.
  int Create(qxadmin_context* context, std::string* errors, UnfinishedObjectRecord& record) {
    ::testing::internal::CaptureStderr();
    // The result is kept in a variable because the capture has to be ended before returning: gtest
    // allows one capture of standard error at a time, and a capture left open would break the next
    // one. The null argument is the domain, which the multi-domain test fills in.
    const int result = sdazn_create_objects(context, "host1", "ldap", nullptr, record);
    *errors = ::testing::internal::GetCapturedStderr();
    return result;
  }

  // Puts a prepared state on disk without going through the library, so a later call has to take
  // it from the file. The ASSERT leaves only this helper, not the calling test, which carries on
  // with its failure recorded.
  void Store(const Database& database) {
    ASSERT_TRUE(platform::files::WriteAtomically(rkadmin::authz::DatabasePath(sandbox_.Root()),
                                                 rkadmin::authz::Serialize(database)));
  }

  // Owns the files and the manager that a test works with; every path used here is derived from
  // its Root().
  SandboxWithManager sandbox_;
};

TEST_F(StoreTest, FirstRunCreatesEveryObject) {
  qxadmin_context* context = Login();
  ASSERT_NE(context, nullptr);
  std::string errors;
  EXPECT_EQ(Create(context, &errors), 1);
  EXPECT_EQ(errors, "");

  const Database db = Stored();
  // at() throws for a missing group, so a group that was never created fails the test instead of
  // being mistaken for one without members.
  for (const char* group : kServerGroups) EXPECT_THAT(db.groups.at(group).members, ::testing::Contains(kPrincipal));
  // The last value is the name of the attached ACL. Only /Sendral carries one; the host's object
  // below it is expected to have none of its own.
  EXPECT_EQ(db.objects.at("/Sendral"), (ProtectedObject{true, 10, "Sendral Objectspace", "default-sendral"}));
  EXPECT_EQ(db.objects.at("/Sendral/host1"), (ProtectedObject{false, 5, "Sendral Server Object", ""}));
  // Permission sets are compared as plain strings, so the order of the letters counts:
  // "Tcmdbvarxls" with two letters swapped would fail here.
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
  // Taken after the first run, so the comparison below covers the complete file, byte for byte,
  // and not just the objects this test knows about.
  const std::string before = DatabaseFile();
  EXPECT_EQ(Create(context, &errors), 1);
  EXPECT_EQ(errors, "");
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
  // Serves both as the starting point for each interruption and as the expected end state.
  // Finishing an object must therefore give the same result as creating it without a break.
  const Database complete = Stored();
  for (const char* unfinished : {"default-sendral", "su-excluded"}) {
    // Each round starts again from the complete state, so exactly one object is unfinished at a
    // time and the rounds do not depend on each other.
    Database interrupted = complete;
    if (std::string(unfinished) == "default-sendral") {
      // An ACL with all its fields at their defaults is what exists between its creation and its
      // first setting. The attachment on /Sendral comes later still, so it has to be cleared too.
      interrupted.acls.at("default-sendral") = Acl{};
      interrupted.objects.at("/Sendral").acl.clear();
    } else {
      interrupted.groups.at("su-excluded").description.clear();
    }
    Store(interrupted);
    // The record names the object being built, and this is the only thing that tells an
    // interrupted run from a deliberate change; the next test stores the same gaps without it.
    MemoryRecord record(unfinished);
    EXPECT_EQ(Create(context, &errors, record), 1) << unfinished;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(Stored(), complete) << unfinished;
    // An empty name means that nothing is pending any more. A name left behind would make a later
    // run rewrite an object that an administrator may have changed since.
    EXPECT_EQ(record.Name(), "");
  }
}

// The same objects changed by an administrator (nothing recorded) stay as
// they are.
TEST_F(StoreTest, UnrecordedObjectsAreLeftAsTheyAre) {
  qxadmin_context* context = Login();
  std::string errors;
  ASSERT_EQ(Create(context, &errors), 1);
  // Applies both gaps from the previous test at once. With an empty record they count as intended,
  // so the run must succeed, print nothing and fill in neither of them.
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
  // The expected state is worked out from the real one by undoing only what belongs to host1: its
  // principal in the three groups and its own object. Comparing whole databases then also proves
  // that the ACL, /Sendral and the switch-user groups survive.
  Database expected = Stored();
  for (const char* group : kServerGroups) expected.groups.at(group).members.erase(kPrincipal);
  expected.objects.erase("/Sendral/host1");

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(sdazn_remove_objects(context, "host1", "ldap"), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Stored(), expected);
}

// Removing something already gone is reported but is not a failure: the second call still returns
// 1, and standard error names the calls that found nothing. Each report has the form
// call(argument), a blank line, then the message.
TEST_F(StoreTest, RemovingTwiceReportsWhatIsGone) {
  qxadmin_context* context = Login();
  std::string errors;
  ASSERT_EQ(Create(context, &errors), 1);
  ASSERT_EQ(sdazn_remove_objects(context, "host1", "ldap"), 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(sdazn_remove_objects(context, "host1", "ldap"), 1);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              ::testing::AllOf(::testing::HasSubstr("qxadmin_group_removemember(wardend-servers)\n\n"),
                               ::testing::HasSubstr("qxadmin_protobj_delete(/Sendral/host1)\n\n")));
}

// One login attempt and whether it must succeed. The name doubles as the gtest test name, so it
// may contain only letters and digits.
struct LoginCase {
  const char* name;
  rkadmin::authz::Registry registry;
  const char* user;
  const char* password;
  bool accepted;
  // Without this, gtest would print the parameter as a dump of its bytes.
  friend void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }
};

class LoginTest : public StoreTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginTest, OnlyTheAdministratorWithItsPasswordLogsIn) {
  const LoginCase& c = GetParam();
  // Selected before the login because the registry decides which forms of the user name are
  // accepted.
  sandbox_.UseRegistry(c.registry);
  qxadmin_context* context = nullptr;
  qxadmin_response* response = nullptr;
  // Compares two truth values, so one line serves both outcomes: for a refused case, any result
  // other than 1 passes.
  EXPECT_EQ(qxadmin_context_createdefault(c.user, c.password, &context, &response) == 1, c.accepted);
  EXPECT_EQ(context != nullptr, c.accepted);
  if (!c.accepted) {
    // Fatal, because the checks below read message 0 and need it to exist.
    ASSERT_EQ(qxadmin_response_getcount(response), 1);
    EXPECT_EQ(qxadmin_response_getreason(response), rkadmin::kRefused);
    EXPECT_THAT(qxadmin_response_getmessage(response, 0), ::testing::HasSubstr("Authentication failed"));
    // A refusal must not repeat the password it was given. The empty password is left out because
    // every string contains the empty string, so the check would fail whatever the message said.
    if (*c.password != '\0') {
      EXPECT_THAT(qxadmin_response_getmessage(response, 0), ::testing::Not(::testing::HasSubstr(c.password)));
    }
  }
  qxadmin_free(response);
}

// The four registries differ in type, domain and whether several domains are in use. Only
// kMultiDomain accepts a user name with a domain part; kActiveDirectory has the same domain but
// refuses it.
const rkadmin::authz::Registry kLdap{"ldap", "", false};
const rkadmin::authz::Registry kActiveDirectory{"active_directory", "corp.example", false};
const rkadmin::authz::Registry kMultiDomain{"active_directory", "corp.example", true};
const rkadmin::authz::Registry kMerrow{"merrow", "", false};

INSTANTIATE_TEST_SUITE_P(
    Users, LoginTest,
    ::testing::Values(
        LoginCase{"Ldap", kLdap, "sec_master", SandboxWithManager::kPassword, true},
        LoginCase{"Merrow", kMerrow, "sec_master", SandboxWithManager::kPassword, true},
        LoginCase{"ActiveDirectory", kActiveDirectory, "sec_master", SandboxWithManager::kPassword, true},
        LoginCase{"MultiDomain", kMultiDomain, "sec_master@corp.example.", SandboxWithManager::kPassword, true},
        LoginCase{"MultiDomainRelativeName", kMultiDomain, "sec_master@corp.example", SandboxWithManager::kPassword,
                  true},
        LoginCase{"MultiDomainWithoutDomain", kMultiDomain, "sec_master", SandboxWithManager::kPassword, true},
        LoginCase{"MultiDomainOtherDomain", kMultiDomain, "sec_master@dom1.example.com", SandboxWithManager::kPassword,
                  false},
        LoginCase{"MultiDomainEmptyDomain", kMultiDomain, "sec_master@", SandboxWithManager::kPassword, false},
        LoginCase{"LdapWithDomain", kLdap, "sec_master@corp.example.", SandboxWithManager::kPassword, false},
        LoginCase{"SingleDomainWithDomain", kActiveDirectory, "sec_master@corp.example.", SandboxWithManager::kPassword,
                  false},
        LoginCase{"ToolsDn", kLdap, "cn=SecurityMaster,secAuthority=Default", SandboxWithManager::kPassword, false},
        LoginCase{"WrongPassword", kLdap, "sec_master", "Zq7-secret-pw", false},
        LoginCase{"EmptyPassword", kLdap, "sec_master", "", false},
        LoginCase{"LongerName", kLdap, "sec_masterx", SandboxWithManager::kPassword, false},
        LoginCase{"OtherUser", kLdap, "someone", SandboxWithManager::kPassword, false},
        LoginCase{"ServerPrincipal", kLdap, "sendrald/host1", SandboxWithManager::kPassword, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A call the product's library refuses, and the reason and message of its
// response.
struct RefusalCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table must not capture anything; all they need
  // arrives through the two parameters. The caller frees the response.
  int (*call)(qxadmin_context* context, qxadmin_response** response);
  int reason;
  // Compared as a whole, not as a substring, so a change to the library's wording has to be
  // repeated here.
  const char* message;
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class RefusalTest : public StoreTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, RefusesWhatTheRegistryOrTheProductDoesNotHave) {
  const RefusalCase& c = GetParam();
  qxadmin_context* context = Login();
  ASSERT_NE(context, nullptr);
  std::string errors;
  // Creates the objects first so that names such as default-sendral and su-admins exist. Otherwise
  // a case could be refused for a missing ACL instead of the reason it is meant to show.
  ASSERT_EQ(Create(context, &errors), 1) << errors;
  // Taken after the creation, so any difference at the end comes from the refused call alone.
  const std::string before = DatabaseFile();
  qxadmin_response* response = nullptr;
  EXPECT_NE(c.call(context, &response), 1);
  EXPECT_EQ(qxadmin_response_getreason(response), c.reason);
  ASSERT_EQ(qxadmin_response_getcount(response), 1);
  EXPECT_STREQ(qxadmin_response_getmessage(response, 0), c.message);
  qxadmin_free(response);
  EXPECT_EQ(DatabaseFile(), before);
}

// Each case has one thing wrong and is otherwise acceptable, so reason and message point to a
// single check. The groups are: unknown members and ACL entries, bad permission letters, unknown
// object types, unsuitable group DNs, a group that exists already and one that does not.
INSTANTIATE_TEST_SUITE_P(
    Calls, RefusalTest,
    ::testing::Values(
        RefusalCase{"MemberTypo",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      return qxadmin_group_addmember(x, "securitygroup", "sendrald/typo", r);
                    },
                    rkadmin::kNotFound, "The user sendrald/typo does not exist."},
        RefusalCase{"MemberUnknown",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      return qxadmin_group_addmember(x, "sendral-servers", "nosuchuser", r);
                    },
                    rkadmin::kNotFound, "The user nosuchuser does not exist."},
        RefusalCase{"MemberIsAGroup",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      // Group names and user names are looked up separately: qx-admin is a valid
                      // group for an ACL entry, yet as a member it counts as a user that does not
                      // exist.
                      return qxadmin_group_addmember(x, "sendral-servers", "qx-admin", r);
                    },
                    rkadmin::kNotFound, "The user qx-admin does not exist."},
        RefusalCase{"AclGroupTypo",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      return qxadmin_acl_setgroup(x, "default-sendral", "qx-admn", "T", r);
                    },
                    rkadmin::kNotFound, "The group qx-admn does not exist."},
        RefusalCase{"AclGroupOfAnotherDomain",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      // The name is looked up complete with its domain. The group qx-admin exists
                      // here, but the longer name does not match it.
                      return qxadmin_acl_setgroup(x, "default-sendral", "qx-admin@corp.example.", "T", r);
                    },
                    rkadmin::kNotFound, "The group qx-admin@corp.example. does not exist."},
        RefusalCase{"AclUserTypo",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      return qxadmin_acl_setuser(x, "default-sendral", "sec_mastr", "T", r);
                    },
                    rkadmin::kNotFound, "The user sec_mastr does not exist."},
        RefusalCase{"AclUserIsAGroup",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      return qxadmin_acl_setuser(x, "default-sendral", "qx-admin", "T", r);
                    },
                    rkadmin::kNotFound, "The user qx-admin does not exist."},
        RefusalCase{"UnknownLetters",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      return qxadmin_acl_setgroup(x, "default-sendral", "qx-admin", "Z!?", r);
                    },
                    rkadmin::kInvalid, "\"Z!?\" is not a set of permissions."},
        RefusalCase{"RepeatedLetter",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      // T and r are both valid letters; the set is refused because T occurs twice.
                      return qxadmin_acl_setuser(x, "default-sendral", "sec_master", "TrT", r);
                    },
                    rkadmin::kInvalid, "\"TrT\" is not a set of permissions."},
        RefusalCase{"AnyOtherLetters",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      return qxadmin_acl_setanyother(x, "default-sendral", "%%%", r);
                    },
                    rkadmin::kInvalid, "\"%%%\" is not a set of permissions."},
        RefusalCase{"UnauthenticatedLetters",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      // Letters are case-sensitive: "T" is accepted for this entry when the
                      // objects are created, "t" is not.
                      return qxadmin_acl_setunauth(x, "default-sendral", "t", r);
                    },
                    rkadmin::kInvalid, "\"t\" is not a set of permissions."},
        RefusalCase{"ObjectSpaceType",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      return qxadmin_objectspace_create(x, "/Other", 999, "d", r);
                    },
                    rkadmin::kInvalid, "999 is not an object space type."},
        RefusalCase{"ObjectType",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      return qxadmin_protobj_create(x, "/Sendral/host2", -7, "d", r);
                    },
                    rkadmin::kInvalid, "-7 is not a protected object type."},
        RefusalCase{"GroupDnNotADn",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      // For a group g1 the accepted DN is cn=g1 directly below
                      // cn=SecurityGroups,secAuthority=Default. The cases that follow break this
                      // one part at a time: no DN at all, another name, another place.
                      return qxadmin_group_create2(x, "g1", "not a dn", "g1", nullptr, r);
                    },
                    rkadmin::kInvalid,
                    "\"not a dn\" is not a DN for the group g1 in cn=SecurityGroups,secAuthority=Default."},
        RefusalCase{"GroupDnEmpty",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      return qxadmin_group_create2(x, "g1", "", "g1", nullptr, r);
                    },
                    rkadmin::kInvalid, "\"\" is not a DN for the group g1 in cn=SecurityGroups,secAuthority=Default."},
        RefusalCase{"GroupDnOfAnotherName",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      return qxadmin_group_create2(x, "g1", "cn=g2,cn=SecurityGroups,secAuthority=Default", "g1",
                                                   nullptr, r);
                    },
                    rkadmin::kInvalid,
                    "\"cn=g2,cn=SecurityGroups,secAuthority=Default\" is not a DN for the group g1 in "
                    "cn=SecurityGroups,secAuthority=Default."},
        RefusalCase{"GroupDnElsewhere",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      return qxadmin_group_create2(x, "g1", "cn=g1,cn=Users,dc=corp,dc=example", "g1", nullptr, r);
                    },
                    rkadmin::kInvalid,
                    "\"cn=g1,cn=Users,dc=corp,dc=example\" is not a DN for the group g1 in "
                    "cn=SecurityGroups,secAuthority=Default."},
        RefusalCase{"GroupCnOfAnotherName",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      // The DN is right for g1, but the separate cn argument says g2. Both have to
                      // agree with the group name, and the message is the same as for a wrong DN.
                      return qxadmin_group_create2(x, "g1", "cn=g1,cn=SecurityGroups,secAuthority=Default", "g2",
                                                   nullptr, r);
                    },
                    rkadmin::kInvalid,
                    "\"cn=g1,cn=SecurityGroups,secAuthority=Default\" is not a DN for the group g1 in "
                    "cn=SecurityGroups,secAuthority=Default."},
        RefusalCase{"GroupDnTaken",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      // Everything about the DN is correct, so the call gets past that check and
                      // is refused only because the group was already made by the creation step.
                      return qxadmin_group_create2(x, "su-admins", "cn=su-admins,cn=SecurityGroups,secAuthority=Default",
                                                   "su-admins", nullptr, r);
                    },
                    rkadmin::kExists, "The group su-admins already exists."},
        RefusalCase{"MissingGroup",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      qxadmin_group* group = nullptr;
                      // The result is kept so that the group can be freed before returning,
                      // whichever way the call ends.
                      const int result = qxadmin_group_get(x, "qxacld-server", &group, r);
                      qxadmin_free(group);
                      return result;
                    },
                    rkadmin::kNotFound, "The group qxacld-server does not exist."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, GroupCreatedWhereTheRegistryKeepsGroupsIsAccepted) {
  qxadmin_context* context = Login();
  qxadmin_response* response = nullptr;
  // Attribute names and the container are compared without regard to case, but the DN is stored
  // exactly as the caller wrote it, as the check below shows.
  EXPECT_EQ(
      qxadmin_group_create2(context, "g1", "CN=g1,cn=securitygroups,secauthority=default", "g1", nullptr, &response),
      1);
  qxadmin_free(response);
  EXPECT_EQ(Stored().groups.at("g1").dn, "CN=g1,cn=securitygroups,secauthority=default");
}

TEST_F(StoreTest, MultiDomainRegistryTakesNamesWithItsDomain) {
  sandbox_.UseRegistry(kMultiDomain);
  qxadmin_context* context = nullptr;
  qxadmin_response* response = nullptr;
  ASSERT_EQ(
      qxadmin_context_createdefault("sec_master@corp.example.", SandboxWithManager::kPassword, &context, &response), 1);
  qxadmin_free(response);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(sdazn_create_objects(context, "host1", "active_directory", "other.example."), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "qxadmin_acl_setgroup(qx-admin)\n\nThe group qx-admin@other.example. does not exist.\n");

  sandbox_.UseRegistry(kMultiDomain);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(sdazn_create_objects(context, "host1", "active_directory", "corp.example."), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  const Database db = Stored();
  // ACL entries carry the domain in their names, while the groups themselves are still stored
  // under their short names, as the two lookups below show.
  EXPECT_EQ(db.acls.at("default-sendral").groups,
            (std::map<std::string, std::string>{{"qx-admin@corp.example.", "Tcmdbvarxls"},
                                                {"sendral-servers@corp.example.", "Tgmdbrxls"}}));
  EXPECT_EQ(db.groups.at("securitygroup").members, (std::set<std::string>{"sec_master", "sendrald-host1"}));
  // In this registry groups are kept under cn=Users, followed by the domain split into its parts:
  // corp.example becomes dc=corp,dc=example.
  EXPECT_EQ(db.groups.at("su-admins").dn, "cn=su-admins,cn=Users,dc=corp,dc=example");
}

TEST_F(StoreTest, FilesNeverHoldThePassword) {
  qxadmin_context* context = Login();
  std::string errors;
  ASSERT_EQ(Create(context, &errors), 1);
  // Covers the file made for checking the password as well as the database, after a login and a
  // full creation have had the chance to write to both.
  for (const char* file : {"manager/admin.pwd", "manager/authz.db"}) {
    const auto content = platform::files::ReadAll(sandbox_.Root() + "/" + file);
    ASSERT_TRUE(content.has_value()) << file;
    EXPECT_EQ(content->find(SandboxWithManager::kPassword), std::string::npos) << file;
  }
  // Salt, iteration count and hash: nothing else.
  EXPECT_THAT(*platform::files::ReadAll(sandbox_.Root() + "/manager/admin.pwd"),
              ::testing::MatchesRegex("pbkdf2-sha256 1000 \\w+ \\w+\n"));
}

TEST_F(StoreTest, EveryCallFailsWhileTheManagerDoesNotAnswer) {
  // Logs in while the manager still runs, so that the later creation has a valid context and fails
  // only because nobody answers.
  qxadmin_context* context = Login();
  ASSERT_NE(context, nullptr);
  const std::string before = DatabaseFile();
  sandbox_.StopManager();

  qxadmin_context* refused = nullptr;
  qxadmin_response* response = nullptr;
  EXPECT_NE(qxadmin_context_createdefault("sec_master", SandboxWithManager::kPassword, &refused, &response), 1);
  EXPECT_EQ(refused, nullptr);
  ASSERT_EQ(qxadmin_response_getcount(response), 1);
  EXPECT_THAT(qxadmin_response_getmessage(response, 0), ::testing::HasSubstr("does not answer"));
  qxadmin_free(response);

  std::string errors;
  EXPECT_EQ(Create(context, &errors), 0);
  // The first call of the creation already fails, so its name starts the output; together with the
  // unchanged file this shows that nothing was done in part.
  EXPECT_THAT(errors, ::testing::StartsWith("qxadmin_group_addmember(securitygroup)\n\nThe management server at"));
  EXPECT_EQ(DatabaseFile(), before);
}

// While the manager is down another local user may listen on its port. The
// library must find out before the password leaves, whatever it is told.
TEST_F(StoreTest, LoginNeverReachesAListenerThatIsNotTheManager) {
  // Address and greeting are both collected while the real manager runs: the false listener needs
  // the same host and port, and the replay case needs a greeting that was once valid.
  const auto address = rkadmin::manager::ReadAddress(sandbox_.Root());
  ASSERT_TRUE(address.has_value());
  const std::string libraryNonce = *rkadmin::manager::NewNonce();
  const std::string genuineGreeting = *platform::net::Exchange(
      address->host, address->port, rkadmin::manager::HelloRequest(libraryNonce), std::chrono::seconds(10));
  sandbox_.StopManager();

  using Impostor = std::function<std::string(const std::string& request)>;
  // One false manager: what it answers to a request, and the words the library's message must
  // contain.
  struct Case {
    const char* name;
    Impostor answer;
    const char* message;
  };
  const Case cases[] = {
      {"says accepted", [](const std::string&) { return std::string("accepted"); }, "cannot prove"},
      {"greets with a secret of its own",
       [](const std::string& request) {
         const auto nonce = rkadmin::manager::ParseHelloRequest(request).value_or("");
         // Uses the nonce from the library's own request, so the greeting is well-formed and
         // fresh; only the secret behind it is wrong. This isolates the check of the secret from
         // that of the nonce.
         return rkadmin::manager::Greeting(std::string(32, 's'), {nonce, *rkadmin::manager::NewNonce()});
       },
       "cannot prove"},
      {"replays the manager's greeting", [&](const std::string&) { return genuineGreeting; }, "cannot prove"},
      {"hangs up", [](const std::string&) { return std::string(); }, "does not answer"},
  };
  for (const Case& c : cases) {
    // Opened before the thread starts, so the port is already listening when the library connects.
    // A failure here returns from the test before there is a thread to join.
    auto listener = platform::net::Listener::Open(address->host, address->port);
    ASSERT_TRUE(listener.has_value()) << c.name;
    std::vector<std::string> received;
    std::thread impostor([&] {
      const auto record = [&](const std::string& request) {
        // Keeps what the library sent, so that the test can show afterwards that it got no further
        // than the hello.
        received.push_back(request);
        return c.answer(request);
      };
      listener->AcceptAndAnswer(record, std::chrono::seconds(10));
    });
    qxadmin_context* context = nullptr;
    qxadmin_response* response = nullptr;
    // Has to be an EXPECT: a fatal assertion would leave the test before join(), and destroying a
    // thread that was not joined ends the whole program.
    EXPECT_NE(qxadmin_context_createdefault("sec_master", SandboxWithManager::kPassword, &context, &response), 1)
        << c.name;
    // Joining also makes it correct to read received below without a lock, because the other
    // thread has finished writing to it.
    impostor.join();
    EXPECT_EQ(context, nullptr) << c.name;
    ASSERT_EQ(qxadmin_response_getcount(response), 1) << c.name;
    EXPECT_THAT(qxadmin_response_getmessage(response, 0), ::testing::HasSubstr(c.message)) << c.name;
    qxadmin_free(response);
    ASSERT_EQ(received.size(), 1u) << c.name << ": only the hello";
    // The single request parses as a hello, which carries a nonce; the password would only follow
    // once the listener had proved itself.
    EXPECT_TRUE(rkadmin::manager::ParseHelloRequest(received[0]).has_value()) << c.name;
  }
}

TEST_F(StoreTest, DamagedDatabaseIsLeftAlone) {
  qxadmin_context* context = Login();
  // Written after the login, so the creation is the first call to meet the damaged file.
  sandbox_.Dir().Write("manager/authz.db", "not a database\n");
  std::string errors;
  EXPECT_EQ(Create(context, &errors), 0);
  EXPECT_THAT(errors, ::testing::HasSubstr("damaged"));
  // The contents must stay as they are for someone to examine or repair, not be replaced by a new
  // database. The raw bytes are needed here, since Stored() would turn a file it cannot load into
  // an empty database.
  EXPECT_EQ(DatabaseFile(), "not a database\n");
}

}  // namespace
