// The stand-in administration library against a sandbox database and the
// sandbox's own management server, which the test runs in-process.
#include "product/rkadminapi/rkadminapi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/net.h"
#include "product/rkadminapi/backend.h"
#include "product/rkadminapi/handshake/manager.h"
#include "product/rkadminapi/store/authzdb.h"
#include "product/rkadminapi/tests/manager_stub.h"

namespace {

// Shared base of the suites below. GoogleTest builds a new fixture object for each test, so each
// one gets its own sandbox folder, database and manager thread, and changes made by one test do
// not reach the next.
class StoreTest : public StandInTest {
 protected:
  // The objects the refusal cases name that a fresh installation lacks and
  // a configuration makes: the server's ACL and a switch-user group, both
  // empty. True when both were made.
  bool CreateAclAndGroup(qxadmin_context* context) {
    qxadmin_response* response = nullptr;
    const bool acl = qxadmin_acl_create(context, "default-sendral", &response) == 1;
    qxadmin_free(response);
    // Cleared because the response was just released: if the next call left the pointer untouched,
    // the second qxadmin_free would release the same object again.
    response = nullptr;
    const bool group =
        qxadmin_group_create2(context, "su-admins", "cn=su-admins,cn=SecurityGroups,secAuthority=Default", "su-admins",
                              nullptr, &response) == 1;
    qxadmin_free(response);
    // Both calls have already run here, so a failed ACL does not keep the group from being tried.
    return acl && group;
  }
};

// One login attempt: the registry the database is built over, the credentials, and whether they
// must be let in. The name also becomes part of the GoogleTest test name, so it holds only letters
// and digits.
struct LoginCase {
  const char* name;
  rkadmin::authz::Registry registry;
  const char* user;
  const char* password;
  bool accepted;
  // GoogleTest finds this function by argument-dependent lookup and prints the name; without it a
  // failure would show the struct as raw bytes.
  friend void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }
};

class LoginTest : public StoreTest, public ::testing::WithParamInterface<LoginCase> {};

// Logs in once with the case's credentials and checks that result and context agree: a context
// comes back exactly when the login is accepted. A refusal must also carry one message that names
// the failure without repeating the password.
TEST_P(LoginTest, OnlyTheAdministratorWithItsPasswordLogsIn) {
  const LoginCase& c = GetParam();
  // Replaces the LDAP database that the fixture's constructor stored. It has to come before the
  // login, so that the user name is judged by the registry of the case.
  sandbox_.UseRegistry(c.registry);
  qxadmin_context* context = nullptr;
  qxadmin_response* response = nullptr;
  // Compared with 1 because any other value means failure.
  EXPECT_EQ(qxadmin_context_createdefault(c.user, c.password, &context, &response) == 1, c.accepted);
  EXPECT_EQ(context != nullptr, c.accepted);
  if (!c.accepted) {
    // An assertion that stops the test, since message 0 is read next and would be a null pointer
    // if there were none.
    ASSERT_EQ(qxadmin_response_getcount(response), 1);
    EXPECT_EQ(qxadmin_response_getreason(response), rkadmin::kRefused);
    EXPECT_THAT(qxadmin_response_getmessage(response, 0), ::testing::HasSubstr("Authentication failed"));
    // Any text contains the empty string, so the check would fail for the EmptyPassword case no
    // matter what the message says.
    if (*c.password != '\0') {
      EXPECT_THAT(qxadmin_response_getmessage(response, 0), ::testing::Not(::testing::HasSubstr(c.password)));
    }
  }
  qxadmin_free(response);
}

const rkadmin::authz::Registry kLdap{"ldap", "", false};
const rkadmin::authz::Registry kActiveDirectory{"active_directory", "corp.example", false};
const rkadmin::authz::Registry kMultiDomain{"active_directory", "corp.example", true};
const rkadmin::authz::Registry kMerrow{"merrow", "", false};

// The multi-domain cases accept the registry's own domain with and without its final full stop, or
// no domain, and refuse a foreign or empty one. "Zq7-secret-pw" differs from the real password
// only in the case of one letter, and "sec_masterx" would pass a comparison by prefix. The server
// principal is a user in the database, yet being registered does not make it the administrator.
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
  // A plain function pointer is enough because the lambdas below capture nothing; each makes one
  // library call and passes its result through.
  int (*call)(qxadmin_context* context, qxadmin_response** response);
  int reason;
  // The whole message, compared exactly, so a change of wording in the library has to be made here
  // too.
  const char* message;
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class RefusalTest : public StoreTest, public ::testing::WithParamInterface<RefusalCase> {};

// Makes one call that must fail and checks four things: the result is not 1, the reason and the
// single message are the expected ones, and the database file is the same as before.
TEST_P(RefusalTest, RefusesWhatTheRegistryOrTheProductDoesNotHave) {
  const RefusalCase& c = GetParam();
  qxadmin_context* context = Login();
  ASSERT_NE(context, nullptr);
  // Makes the ACL and group that the cases name, so that a call fails for the flaw its case is
  // about and not because "default-sendral" is missing.
  ASSERT_TRUE(CreateAclAndGroup(context));
  // Taken after the preparation, which changes the file itself; an earlier snapshot would differ
  // from the final one in each case.
  const std::string before = DatabaseFile();
  qxadmin_response* response = nullptr;
  EXPECT_NE(c.call(context, &response), 1);
  EXPECT_EQ(qxadmin_response_getreason(response), c.reason);
  ASSERT_EQ(qxadmin_response_getcount(response), 1);
  EXPECT_STREQ(qxadmin_response_getmessage(response, 0), c.message);
  qxadmin_free(response);
  // Compares the file's raw text, so a partial change would show even if the call reported failure
  // correctly.
  EXPECT_EQ(DatabaseFile(), before);
}

// Each case is wrong in one respect. The first ones name users or groups the registry lacks
// (kNotFound), the middle ones pass bad permissions, types or DNs (kInvalid), and the last two are
// a duplicate group and a missing one. All run over the fixture's default LDAP registry.
INSTANTIATE_TEST_SUITE_P(
    Calls, RefusalTest,
    ::testing::Values(
        RefusalCase{"MemberTypo",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      // The fixture registers "sendrald/host1", so only the part after the slash
                      // is wrong.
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
                      // The database keeps users and groups apart, so the name of a group does not
                      // count as a user, and the message speaks of a user.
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
                      // LDAP names carry no domain, so the suffix is taken as part of the name and
                      // comes back in the message.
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
                      // "TrT" repeats its first letter: permissions are a set, and a duplicate is
                      // refused instead of being merged.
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
                      // Lower case on purpose: "t" is refused although it differs only in case
                      // from the "T" used in other cases.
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
                      // The container is right but the first component names g2, so the DN does
                      // not belong to the group being created.
                      return qxadmin_group_create2(x, "g1", "cn=g2,cn=SecurityGroups,secAuthority=Default", "g1",
                                                   nullptr, r);
                    },
                    rkadmin::kInvalid,
                    "\"cn=g2,cn=SecurityGroups,secAuthority=Default\" is not a DN for the group g1 in "
                    "cn=SecurityGroups,secAuthority=Default."},
        RefusalCase{"GroupDnElsewhere",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      // The reverse of the case before: the DN names g1 but lies outside the
                      // registry's group container.
                      return qxadmin_group_create2(x, "g1", "cn=g1,cn=Users,dc=corp,dc=example", "g1", nullptr, r);
                    },
                    rkadmin::kInvalid,
                    "\"cn=g1,cn=Users,dc=corp,dc=example\" is not a DN for the group g1 in "
                    "cn=SecurityGroups,secAuthority=Default."},
        RefusalCase{"GroupCnOfAnotherName",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      // Here the DN fits the group and only the separate cn argument disagrees.
                      // The message still quotes the DN, not the cn.
                      return qxadmin_group_create2(x, "g1", "cn=g1,cn=SecurityGroups,secAuthority=Default", "g2",
                                                   nullptr, r);
                    },
                    rkadmin::kInvalid,
                    "\"cn=g1,cn=SecurityGroups,secAuthority=Default\" is not a DN for the group g1 in "
                    "cn=SecurityGroups,secAuthority=Default."},
        RefusalCase{"GroupDnTaken",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      // Repeats the arguments with which CreateAclAndGroup made this group, so
                      // they are valid and only the existing entry stands in the way.
                      return qxadmin_group_create2(x, "su-admins", "cn=su-admins,cn=SecurityGroups,secAuthority=Default",
                                                   "su-admins", nullptr, r);
                    },
                    rkadmin::kExists, "The group su-admins already exists."},
        RefusalCase{"MissingGroup",
                    [](qxadmin_context* x, qxadmin_response** r) {
                      // Starts as null so that the release below is harmless when the call hands
                      // back no group, which is what this case expects.
                      qxadmin_group* group = nullptr;
                      // One letter short of the standard group "qxacld-servers". The result is
                      // kept so that the group can be released before returning.
                      const int result = qxadmin_group_get(x, "qxacld-server", &group, r);
                      qxadmin_free(group);
                      return result;
                    },
                    rkadmin::kNotFound, "The group qxacld-server does not exist."}),
    [](const auto& info) { return std::string(info.param.name); });

// The DN is written in other letter case than the container
// "cn=SecurityGroups,secAuthority=Default". It must be accepted, because DN comparison ignores
// case here, and be stored exactly as given.
TEST_F(StoreTest, GroupCreatedWhereTheRegistryKeepsGroupsIsAccepted) {
  qxadmin_context* context = Login();
  qxadmin_response* response = nullptr;
  EXPECT_EQ(
      qxadmin_group_create2(context, "g1", "CN=g1,cn=securitygroups,secauthority=default", "g1", nullptr, &response),
      1);
  qxadmin_free(response);
  // If the group was not stored, at() throws and the test fails instead of comparing with an empty
  // entry.
  EXPECT_EQ(Stored().groups.at("g1").dn, "CN=g1,cn=securitygroups,secauthority=default");
}

TEST_F(StoreTest, FilesNeverHoldThePassword) {
  qxadmin_context* context = Login();
  // The login and both creations come first, so the files are searched after the library has used
  // the password and changed the database.
  ASSERT_TRUE(CreateAclAndGroup(context));
  for (const char* file : {"manager/admin.pwd", "manager/authz.db"}) {
    const auto content = platform::files::ReadAll(sandbox_.Root() + "/" + file);
    ASSERT_TRUE(content.has_value()) << file;
    EXPECT_EQ(content->find(SandboxWithManager::kPassword), std::string::npos) << file;
  }
  // Salt, iteration count and hash: nothing else.
  EXPECT_THAT(*platform::files::ReadAll(sandbox_.Root() + "/manager/admin.pwd"),
              ::testing::MatchesRegex("pbkdf2-sha256 1000 \\w+ \\w+\n"));
}

// While the manager is down another local user may listen on its port. The
// library must find out before the password leaves, whatever it is told.
TEST_F(StoreTest, LoginNeverReachesAListenerThatIsNotTheManager) {
  // The impostors below listen on this recorded address, which stays in the file after the manager
  // stops.
  const auto address = rkadmin::manager::ReadAddress(sandbox_.Root());
  ASSERT_TRUE(address.has_value());
  const std::string libraryNonce = *rkadmin::manager::NewNonce();
  // Has to be fetched while the real manager still answers. The greeting is genuine but made for
  // this test's nonce, so replaying it to the library, which expects its own nonce proved, must
  // fail.
  const std::string genuineGreeting = *platform::net::Exchange(
      address->host, address->port, rkadmin::manager::HelloRequest(libraryNonce), std::chrono::seconds(10));
  // Closes the manager's listener, which frees the port for the impostors.
  sandbox_.StopManager();

  using Impostor = std::function<std::string(const std::string& request)>;
  // One impostor: what it answers to a request, and a part of the message the library must then
  // report.
  struct Case {
    const char* name;
    Impostor answer;
    const char* message;
  };
  const Case cases[] = {
      {"says accepted", [](const std::string&) { return std::string("accepted"); }, "cannot prove"},
      {"greets with a secret of its own",
       [](const std::string& request) {
         // This impostor follows the protocol and returns the library's own nonce in a well-formed
         // greeting, so only the secret it used, 32 times 's', gives it away.
         const auto nonce = rkadmin::manager::ParseHelloRequest(request).value_or("");
         return rkadmin::manager::Greeting(std::string(32, 's'), {nonce, *rkadmin::manager::NewNonce()});
       },
       "cannot prove"},
      {"replays the manager's greeting", [&](const std::string&) { return genuineGreeting; }, "cannot prove"},
      {"hangs up", [](const std::string&) { return std::string(); }, "does not answer"},
  };
  for (const Case& c : cases) {
    // Opened before the login starts, so the library's connection finds a listener already
    // waiting.
    auto listener = platform::net::Listener::Open(address->host, address->port);
    ASSERT_TRUE(listener.has_value()) << c.name;
    std::vector<std::string> received;
    // The login blocks until it has an answer, so the impostor has to run in a second thread. It
    // serves a single call of AcceptAndAnswer, with a time limit in case no connection comes.
    std::thread impostor([&] {
      const auto record = [&](const std::string& request) {
        received.push_back(request);
        return c.answer(request);
      };
      listener->AcceptAndAnswer(record, std::chrono::seconds(10));
    });
    qxadmin_context* context = nullptr;
    qxadmin_response* response = nullptr;
    // A check that lets the test go on: returning before the join would destroy a joinable
    // std::thread, which ends the whole program.
    EXPECT_NE(qxadmin_context_createdefault("sec_master", SandboxWithManager::kPassword, &context, &response), 1)
        << c.name;
    // After the join the impostor no longer writes to received, so the checks below can read it
    // without a lock.
    impostor.join();
    EXPECT_EQ(context, nullptr) << c.name;
    ASSERT_EQ(qxadmin_response_getcount(response), 1) << c.name;
    EXPECT_THAT(qxadmin_response_getmessage(response, 0), ::testing::HasSubstr(c.message)) << c.name;
    qxadmin_free(response);
    // Stops the test if nothing was recorded, since received[0] is read next.
    ASSERT_EQ(received.size(), 1u) << c.name << ": only the hello";
    // The one recorded request must be a hello, which carries the library's nonce and nothing of
    // the login.
    EXPECT_TRUE(rkadmin::manager::ParseHelloRequest(received[0]).has_value()) << c.name;
  }
}

}  // namespace
