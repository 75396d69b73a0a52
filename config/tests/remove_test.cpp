/*
 * Checks the removal of a host from the server groups and the deletion of its object, by comparing
 * the calls recorded by the fake and the text on standard error. The first tests run the whole
 * sequence through sdazn_remove_objects; RemovalStepResults calls its two steps separately,
 * because their failures do not show in the result of the whole.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "config/sdconfig.h"
#include "config/tests/admin_fixture.h"

namespace {

using fakeadmin::Call;

struct RemoveCase {
  const char* registryType;
  std::string principal;
};

class RemoveTest : public AdminTest, public ::testing::WithParamInterface<RemoveCase> {};

// Comparing the complete list fixes the order of the four calls and rules out additional ones,
// such as a lookup of the groups.
TEST_P(RemoveTest, LeavesTheGroupsAndDeletesTheServerObject) {
  EXPECT_EQ(sdazn_remove_objects(context_, "host1", GetParam().registryType), 1);
  const std::string& principal = GetParam().principal;
  const std::vector<Call> expected = {
      {"qxadmin_group_removemember", {"securitygroup", principal}},
      {"qxadmin_group_removemember", {"sendral-servers", principal}},
      {"qxadmin_group_removemember", {"wardend-servers", principal}},
      {"qxadmin_protobj_delete", {"/Sendral/host1"}},
  };
  EXPECT_EQ(fakeadmin::Calls(), expected);
  EXPECT_EQ(Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Types, RemoveTest,
                         ::testing::Values(RemoveCase{"active_directory", "sendrald-host1"},
                                           RemoveCase{"ldap", "sendrald/host1"},
                                           RemoveCase{nullptr, "sendrald/host1"}));

// Two empty strings match every call, so all four fail. The result is still 1, and each failure is
// reported in call order.
TEST_F(AdminTest, RemovalGoesOnThroughEveryFailure) {
  fakeadmin::Fail("", "", {0, 1, {"down"}});
  EXPECT_EQ(sdazn_remove_objects(context_, "host1", "ldap"), 1);
  EXPECT_EQ(Stderr(),
            "qxadmin_group_removemember(securitygroup)\n\ndown\n"
            "qxadmin_group_removemember(sendral-servers)\n\ndown\n"
            "qxadmin_group_removemember(wardend-servers)\n\ndown\n"
            "qxadmin_protobj_delete(/Sendral/host1)\n\ndown\n");
}

// Three recorded calls show that the last group is still tried after the middle one fails, yet the
// step returns 0. The deletion passes the library's own value, 6, through. Without messages, each
// report is just its header line.
TEST_F(AdminTest, RemovalStepResults) {
  fakeadmin::Fail("qxadmin_group_removemember", "sendral-servers", {0, 2, {}});
  fakeadmin::Fail("qxadmin_protobj_delete", "", {6, 2, {}});
  EXPECT_EQ(sdazn_remove_from_server_groups(context_, "sendrald/host1"), 0);
  EXPECT_EQ(fakeadmin::Calls().size(), 3u);
  EXPECT_EQ(sdazn_delete_server_object(context_, "/Sendral/host1"), 6);
  EXPECT_EQ(Stderr(), "qxadmin_group_removemember(sendral-servers)\nqxadmin_protobj_delete(/Sendral/host1)\n");
}

TEST_F(AdminTest, RemovalWithoutHostDoesNothing) {
  EXPECT_EQ(sdazn_remove_objects(context_, nullptr, "ldap"), 0);
  EXPECT_EQ(Stderr(), "sdazn_get_principal() failed.\n");
  EXPECT_TRUE(fakeadmin::Calls().empty());
}

}  // namespace
