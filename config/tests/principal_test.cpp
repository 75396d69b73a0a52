/*
 * Checks how the principal name is formed from host and registry type, and how a new group's DN is
 * derived from the DN of the template group. The principal cases call a function that needs no
 * library, while the DN cases first place the template in the fake with SetGroup or make its
 * lookup fail with Fail. The DN tests also compare standard error, which must stay empty on
 * success.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "config/sdconfig.h"
#include "config/tests/admin_fixture.h"

namespace {

// An expected value of nullopt means that no principal can be formed, as with a null host.
struct PrincipalCase {
  const char* host;
  const char* registryType;
  std::optional<std::string> expected;
};

class PrincipalTest : public ::testing::TestWithParam<PrincipalCase> {};

TEST_P(PrincipalTest, SeparatorFollowsTheRegistryType) {
  const PrincipalCase& c = GetParam();
  EXPECT_EQ(sdazn_get_principal(c.host, c.registryType), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrincipalTest,
                         ::testing::Values(PrincipalCase{"host1", "active_directory", "sendrald-host1"},
                                           PrincipalCase{"host1", "ldap", "sendrald/host1"},
                                           PrincipalCase{"host1", "merrow", "sendrald/host1"},
                                           // Only the exact word selects the Active Directory form.
                                           PrincipalCase{"host1", "Active_Directory", "sendrald/host1"},
                                           PrincipalCase{"host1", nullptr, "sendrald/host1"},
                                           PrincipalCase{nullptr, "ldap", std::nullopt}));

struct DnCase {
  std::optional<std::string> templateDn;  // empty: the template has no DN
  std::string expected;
};

class GroupDnTest : public AdminTest, public ::testing::WithParamInterface<DnCase> {};

// Only the first occurrence changes: in "cn=qxacld-servers,ou=qxacld-servers,o=x" the ou part
// keeps its name. A DN without the template name, or no DN at all, still returns 1, and dn must
// then hold an empty string, since an empty optional would not equal "".
TEST_P(GroupDnTest, ReplacesTheFirstTemplateName) {
  fakeadmin::SetGroup("qxacld-servers", GetParam().templateDn);
  std::optional<std::string> dn;
  EXPECT_EQ(sdazn_get_group_dn(context_, "su-admins", dn), 1);
  EXPECT_EQ(dn, GetParam().expected);
  EXPECT_EQ(Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupDnTest,
                         ::testing::Values(DnCase{"cn=qxacld-servers,cn=SecurityGroups,secAuthority=Default",
                                                  "cn=su-admins,cn=SecurityGroups,secAuthority=Default"},
                                           DnCase{"qxacld-servers", "su-admins"},
                                           DnCase{"cn=qxacld-servers,ou=qxacld-servers,o=x",
                                                  "cn=su-admins,ou=qxacld-servers,o=x"},
                                           DnCase{"cn=other,o=x", ""}, DnCase{std::nullopt, ""}));

// The rule makes the lookup return 0 with reason 2, although the group itself may exist. Starting
// dn with "stale" proves that a failure clears the caller's old value.
TEST_F(AdminTest, GroupDnFailsWhenTheTemplateCannotBeRead) {
  fakeadmin::Fail("qxadmin_group_get", "qxacld-servers", {0, 2, {"no such group"}});
  std::optional<std::string> dn = std::string("stale");
  EXPECT_EQ(sdazn_get_group_dn(context_, "su-admins", dn), 0);
  EXPECT_EQ(dn, std::nullopt);
  EXPECT_EQ(Stderr(), "qxadmin_group_get(qxacld-servers)\n\nno such group\n");
}

}  // namespace
