/*
 * Checks the creating side of the configuration against the fake administration library: which
 * calls are made, in what order and with what arguments, what is returned and what reaches
 * standard error. A test first arranges the fake with Fail and SetGroup, and where needed a
 * MemoryRecord, then runs sdazn_create_objects or a single step, then reads the call log. A
 * NotedRecord writes its changes into that same log, so one sequence shows how recording and
 * library calls interleave. The parameterized suites run one body over a table of failing calls or
 * existing objects.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "config/sdconfig.h"
#include "config/tests/admin_fixture.h"
#include "config/tests/memory_record.h"

namespace {

using fakeadmin::Call;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Both descriptions are compared whole with what qxadmin_group_setdescription receives, so a
// changed word or space in the configuration's text makes the tests fail.
const char* const kSuAdminsDescription =
    "USE WITH CAUTION - Members of this group can impersonate other users via the Switch User operation.";
const char* const kSuExcludedDescription =
    "Members of this group cannot be impersonated using the Switch User operation.";

// Looks for the function name alone, whatever the arguments were. CallNames returns a new vector,
// so it is kept in a local: begin and end must come from the same one.
bool WasCalled(const std::string& function) {
  const auto names = fakeadmin::CallNames();
  return std::find(names.begin(), names.end(), function) != names.end();
}

// The registry type ldap gives the principal sendrald/host1, and the null domain leaves the ACL
// entries unqualified. Arguments stand in the order the fake logs them, which for the named ACL
// entries is entry, permissions, ACL. A null pointer, such as the container of the new groups, is
// logged as (null).
TEST_F(AdminTest, FirstRunMakesEveryObjectInOrder) {
  EXPECT_EQ(sdazn_create_objects(context_, "host1", "ldap", nullptr), 1);
  // Looking up a group that does not exist yet gives 0 and a message in the fake, yet nothing may
  // be printed, because a first run has to expect that answer.
  EXPECT_EQ(Stderr(), "");
  // A missing group costs two lookups: its own, then the template's for the DN. Putting su-admins
  // where qxacld-servers stands in cn=qxacld-servers,cn=SecurityGroups,secAuthority=Default gives
  // the DN expected in qxadmin_group_create2.
  const std::vector<Call> expected = {
      {"qxadmin_group_addmember", {"securitygroup", "sendrald/host1"}},
      {"qxadmin_group_addmember", {"sendral-servers", "sendrald/host1"}},
      {"qxadmin_group_addmember", {"wardend-servers", "sendrald/host1"}},
      {"qxadmin_objectspace_create", {"/Sendral", "10", "Sendral Objectspace"}},
      {"qxadmin_acl_create", {"default-sendral"}},
      {"qxadmin_acl_setdescription", {"default-sendral", "Default Sendral ACL"}},
      {"qxadmin_acl_setgroup", {"qx-admin", "Tcmdbvarxls", "default-sendral"}},
      {"qxadmin_acl_setgroup", {"sendral-servers", "Tgmdbrxls", "default-sendral"}},
      {"qxadmin_acl_setuser", {"sec_master", "TcmdbBvarxls", "default-sendral"}},
      {"qxadmin_acl_setanyother", {"default-sendral", "rTx"}},
      {"qxadmin_acl_setunauth", {"default-sendral", "T"}},
      {"qxadmin_protobj_attachacl", {"/Sendral", "default-sendral"}},
      {"qxadmin_protobj_create", {"/Sendral/host1", "5", "Sendral Server Object"}},
      {"qxadmin_group_get", {"su-admins"}},
      {"qxadmin_group_get", {"qxacld-servers"}},
      {"qxadmin_group_create2",
       {"su-admins", "cn=su-admins,cn=SecurityGroups,secAuthority=Default", "su-admins", "(null)"}},
      {"qxadmin_group_setdescription", {"su-admins", kSuAdminsDescription}},
      {"qxadmin_group_get", {"su-excluded"}},
      {"qxadmin_group_get", {"qxacld-servers"}},
      {"qxadmin_group_create2",
       {"su-excluded", "cn=su-excluded,cn=SecurityGroups,secAuthority=Default", "su-excluded", "(null)"}},
      {"qxadmin_group_setdescription", {"su-excluded", kSuExcludedDescription}},
  };
  // Whole sequences are compared, so an extra, missing or swapped call fails here, and a new
  // configuration step needs its place in the list.
  EXPECT_EQ(fakeadmin::Calls(), expected);
}

TEST_F(AdminTest, ActiveDirectoryPrincipalJoinsTheGroups) {
  EXPECT_EQ(sdazn_create_objects(context_, "host1", "active_directory", nullptr), 1);
  EXPECT_THAT(fakeadmin::Calls(), Contains(Call{"qxadmin_group_addmember", {"wardend-servers", "sendrald-host1"}}));
  EXPECT_EQ(Stderr(), "");
}

TEST_F(AdminTest, DomainQualifiesTheNamedAclEntries) {
  EXPECT_EQ(sdazn_create_objects(context_, "host1", "active_directory", "dom1"), 1);
  // The named entries are picked out in call order. qxadmin_acl_setanyother and
  // qxadmin_acl_setunauth take no entry name, so the domain has nothing to qualify there.
  std::vector<Call> entries;
  for (const Call& call : fakeadmin::Calls()) {
    if (call.function == "qxadmin_acl_setgroup" || call.function == "qxadmin_acl_setuser") entries.push_back(call);
  }
  EXPECT_THAT(entries,
              ElementsAre(Call{"qxadmin_acl_setgroup", {"qx-admin@dom1", "Tcmdbvarxls", "default-sendral"}},
                          Call{"qxadmin_acl_setgroup", {"sendral-servers@dom1", "Tgmdbrxls", "default-sendral"}},
                          Call{"qxadmin_acl_setuser", {"sec_master@dom1", "TcmdbBvarxls", "default-sendral"}}));
}

// One failing ACL entry. The rule needs the qualified name, because that is what the fake
// receives, while the report is expected to show the name without its domain.
struct QualifiedFailure {
  const char* function;
  const char* qualifiedName;
  std::string expectedReport;
};

// AdminTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base class.
class QualifiedEntryTest : public AdminTest, public ::testing::WithParamInterface<QualifiedFailure> {};

TEST_P(QualifiedEntryTest, FailureNamesTheUnqualifiedEntry) {
  fakeadmin::Fail(GetParam().function, GetParam().qualifiedName, {7, 0, {"denied"}});
  // A failing call can give a nonzero value too. The 7 has to come out unchanged instead of being
  // turned into 0.
  EXPECT_EQ(sdazn_create_objects(context_, "host1", "active_directory", "dom1"), 7);
  // The report line has its own line end and a message is printed with one before and one after
  // it, so an empty line stands between the two.
  EXPECT_EQ(Stderr(), GetParam().expectedReport + "\n\ndenied\n");
  // The protected object is the step right after the ACL, so its absence shows that the run ended
  // there.
  EXPECT_FALSE(WasCalled("qxadmin_protobj_create"));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, QualifiedEntryTest,
    ::testing::Values(QualifiedFailure{"qxadmin_acl_setgroup", "qx-admin@dom1", "qxadmin_acl_setgroup(qx-admin)"},
                      QualifiedFailure{"qxadmin_acl_setgroup", "sendral-servers@dom1",
                                       "qxadmin_acl_setgroup(sendral-servers)"},
                      QualifiedFailure{"qxadmin_acl_setuser", "sec_master@dom1", "qxadmin_acl_setuser(sec_master)"}));

// One failing call: what create_objects returns, reports, and where it stops.
struct StepFailure {
  const char* function;
  // Compared with the first argument the fake logs; empty matches whatever the arguments are, and
  // so hits the function's first call.
  const char* argument;
  // Return value, reason and messages of the failing call, in this order.
  fakeadmin::Failure failure;
  // The failing call's own value, handed through. The last table row differs, since a 2 from the
  // description call is a success.
  int expectedResult;
  std::string expectedStderr;
  const char* lastCall;  // the run stops right after this call
};

class StepFailureTest : public AdminTest, public ::testing::WithParamInterface<StepFailure> {};

TEST_P(StepFailureTest, ReportsAndStops) {
  const StepFailure& c = GetParam();
  fakeadmin::Fail(c.function, c.argument, c.failure);
  EXPECT_EQ(sdazn_create_objects(context_, "host1", "ldap", nullptr), c.expectedResult);
  EXPECT_EQ(Stderr(), c.expectedStderr);
  // The fake logs failing calls too, so the failed call is itself the last entry when nothing was
  // attempted after it.
  EXPECT_EQ(fakeadmin::CallNames().back(), c.lastCall);
}

// A row without messages, {3, 0, {}}, expects the bare report line. Reason 1 fails
// qxadmin_group_create2 although that call creates an object: the group was looked up just before
// and was not there. In the last row the empty argument makes the rule hit the descriptions of
// both groups; 2 is accepted each time, so the run reaches its end and gives 1.
INSTANTIATE_TEST_SUITE_P(
    Steps, StepFailureTest,
    ::testing::Values(
        StepFailure{"qxadmin_group_addmember",
                    "sendral-servers",
                    {0, 2, {"denied"}},
                    0,
                    "qxadmin_group_addmember(sendral-servers)\n\ndenied\n",
                    "qxadmin_group_addmember"},
        StepFailure{"qxadmin_objectspace_create",
                    "",
                    {3, 0, {}},
                    3,
                    "qxadmin_objectspace_create(/Sendral)\n",
                    "qxadmin_objectspace_create"},
        StepFailure{"qxadmin_acl_create",
                    "",
                    {0, 2, {"m"}},
                    0,
                    "qxadmin_acl_create(default-sendral)\n\nm\n",
                    "qxadmin_acl_create"},
        // Reason 1 is tolerated only where an object is created.
        StepFailure{"qxadmin_acl_setdescription",
                    "",
                    {0, 1, {"m"}},
                    0,
                    "qxadmin_acl_setdescription(default-sendral)\n\nm\n",
                    "qxadmin_acl_setdescription"},
        StepFailure{"qxadmin_acl_setanyother",
                    "",
                    {4, 0, {"m"}},
                    4,
                    "qxadmin_acl_setanyother()\n\nm\n",
                    "qxadmin_acl_setanyother"},
        StepFailure{
            "qxadmin_acl_setunauth", "", {0, 0, {"m"}}, 0, "qxadmin_acl_setunuath()\n\nm\n", "qxadmin_acl_setunauth"},
        StepFailure{"qxadmin_protobj_attachacl",
                    "",
                    {0, 1, {"m"}},
                    0,
                    "qxadmin_protobj_attachacl(/Sendral)\n\nm\n",
                    "qxadmin_protobj_attachacl"},
        StepFailure{"qxadmin_protobj_create",
                    "",
                    {0, 2, {"m"}},
                    0,
                    "qxadmin_protobj_create(/Sendral/host1)\n\nm\n",
                    "qxadmin_protobj_create"},
        StepFailure{"qxadmin_group_create2",
                    "su-admins",
                    {0, 1, {"m"}},
                    0,
                    "qxadmin_group_create2(su-admins)\n\nm\n",
                    "qxadmin_group_create2"},
        StepFailure{"qxadmin_group_setdescription",
                    "su-excluded",
                    {0, 0, {"m"}},
                    0,
                    "qxadmin_group_setdescription(su-excluded)\n\nm\n",
                    "qxadmin_group_setdescription"},
        // The description call signals failure with 0 only.
        StepFailure{"qxadmin_group_setdescription", "", {2, 0, {"m"}}, 1, "", "qxadmin_group_setdescription"}));

// Objects that already exist (reason 1) where creation is tolerated.
struct Tolerated {
  const char* function;
  const char* argument;
};

class ToleratedTest : public AdminTest, public ::testing::WithParamInterface<Tolerated> {};

TEST_P(ToleratedTest, ExistingObjectPassesTheStep) {
  // Value 0 alone would be a failure; reason 1 marks the object as existing. The message that
  // comes with it must not be printed.
  fakeadmin::Fail(GetParam().function, GetParam().argument, {0, 1, {"already there"}});
  EXPECT_EQ(sdazn_create_objects(context_, "host1", "ldap", nullptr), 1);
  EXPECT_EQ(Stderr(), "");
  // A full run ends with a group description, so a run that stopped at the tolerated call would
  // end on another name.
  EXPECT_EQ(fakeadmin::CallNames().back(), "qxadmin_group_setdescription");
}

// For memberships, the empty argument makes all three groups answer as existing, the second row
// just the third group. The ACL is not in the table because an existing one also skips its
// building calls, which has its own tests.
INSTANTIATE_TEST_SUITE_P(Objects, ToleratedTest,
                         ::testing::Values(Tolerated{"qxadmin_group_addmember", ""},
                                           Tolerated{"qxadmin_group_addmember", "wardend-servers"},
                                           Tolerated{"qxadmin_objectspace_create", ""},
                                           Tolerated{"qxadmin_protobj_create", ""}));

// The calls of the ACL step that follow qxadmin_acl_create. Attaching to /Sendral is one of them:
// an ACL left as it is must not be attached either.
const char* const kAclBuildingCalls[] = {"qxadmin_acl_setdescription", "qxadmin_acl_setgroup",
                                         "qxadmin_acl_setuser",        "qxadmin_acl_setanyother",
                                         "qxadmin_acl_setunauth",      "qxadmin_protobj_attachacl"};

// A record whose writes show among the library's calls.
MemoryRecord NotedRecord(const std::string& name = std::string()) {
  // The callback gets the name of the change, such as record.SetNames, with its arguments. Note
  // does not consult the rules, so Fail cannot make a record write fail.
  return MemoryRecord(MemoryRecord::NamesOf(name),
                      [](const std::string& change, const std::vector<std::string>& arguments) {
                        fakeadmin::Note({change, arguments});
                      });
}

TEST_F(AdminTest, ExistingAclIsLeftAsItIs) {
  // The fake remembers groups but no ACLs, so an existing ACL has to be played by a rule: 0 with
  // reason 1.
  fakeadmin::Fail("qxadmin_acl_create", "", {0, 1, {"exists"}});
  EXPECT_EQ(sdazn_create_objects(context_, "host1", "ldap", nullptr), 1);
  EXPECT_EQ(Stderr(), "");
  for (const char* skipped : kAclBuildingCalls) EXPECT_FALSE(WasCalled(skipped)) << skipped;
  // Leaving the ACL alone ends that step with success, not the whole run: the next step must still
  // happen.
  EXPECT_TRUE(WasCalled("qxadmin_protobj_create"));
}

// An existing ACL that the record does not name is an administrator's, or
// one a configuration finished: it stays as it is.
class UnrecordedAclTest : public AdminTest, public ::testing::WithParamInterface<const char*> {};

// The value su-admins shows that a recorded name counts just for the object it names: an
// unfinished group does not make the ACL unfinished. That name must also survive, because the
// group's own step has yet to run.
TEST_P(UnrecordedAclTest, ExistingAclIsLeftAsItIs) {
  fakeadmin::Fail("qxadmin_acl_create", "", {0, 1, {"exists"}});
  MemoryRecord record = NotedRecord(GetParam());
  EXPECT_EQ(sdazn_create_default_acl(context_, nullptr, record), 1);
  EXPECT_EQ(Stderr(), "");
  for (const char* skipped : kAclBuildingCalls) EXPECT_FALSE(WasCalled(skipped)) << skipped;
  EXPECT_EQ(record.Names(), MemoryRecord::NamesOf(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, UnrecordedAclTest, ::testing::Values("", "su-admins"));

// A run interrupted while it built the ACL left it recorded: the next run
// builds it to the end, in the order of a first run, and clears the record.
TEST_F(AdminTest, RecordedAclIsBuiltToTheEnd) {
  fakeadmin::Fail("qxadmin_acl_create", "", {0, 1, {"exists"}});
  MemoryRecord record = NotedRecord("default-sendral");
  EXPECT_EQ(sdazn_create_default_acl(context_, "dom1", record), 1);
  EXPECT_EQ(Stderr(), "");
  // There is no record.SetNames at the start, since the name is still recorded from the
  // interrupted run. The Clear has to follow the attachment: cleared earlier, a run ending in
  // between would leave a half-built ACL that the next run takes for someone else's.
  const std::vector<Call> expected = {
      {"qxadmin_acl_create", {"default-sendral"}},
      {"qxadmin_acl_setdescription", {"default-sendral", "Default Sendral ACL"}},
      {"qxadmin_acl_setgroup", {"qx-admin@dom1", "Tcmdbvarxls", "default-sendral"}},
      {"qxadmin_acl_setgroup", {"sendral-servers@dom1", "Tgmdbrxls", "default-sendral"}},
      {"qxadmin_acl_setuser", {"sec_master@dom1", "TcmdbBvarxls", "default-sendral"}},
      {"qxadmin_acl_setanyother", {"default-sendral", "rTx"}},
      {"qxadmin_acl_setunauth", {"default-sendral", "T"}},
      {"qxadmin_protobj_attachacl", {"/Sendral", "default-sendral"}},
      {"record.Clear", {}},
  };
  EXPECT_EQ(fakeadmin::Calls(), expected);
  EXPECT_THAT(record.Names(), IsEmpty());
}

// Each object built over several calls is recorded before its creation and
// the record cleared after its last step; a run that ends on the way keeps it.
TEST_F(AdminTest, RecordSpansEachObjectsBuilding) {
  MemoryRecord record = NotedRecord();
  EXPECT_EQ(sdazn_create_objects(context_, "host1", "ldap", nullptr, record), 1);
  EXPECT_EQ(Stderr(), "");
  // SetNames stands right before a creation; after it, an interruption between the two would leave
  // an object not known to be unfinished. Both group lookups come before SetNames, so a DN that
  // cannot be derived leaves no name behind. Memberships, object space and protected object take a
  // single call and are not recorded.
  EXPECT_THAT(
      fakeadmin::CallNames(),
      ElementsAre("qxadmin_group_addmember", "qxadmin_group_addmember", "qxadmin_group_addmember",
                  "qxadmin_objectspace_create", "record.SetNames", "qxadmin_acl_create", "qxadmin_acl_setdescription",
                  "qxadmin_acl_setgroup", "qxadmin_acl_setgroup", "qxadmin_acl_setuser", "qxadmin_acl_setanyother",
                  "qxadmin_acl_setunauth", "qxadmin_protobj_attachacl", "record.Clear", "qxadmin_protobj_create",
                  "qxadmin_group_get", "qxadmin_group_get", "record.SetNames", "qxadmin_group_create2",
                  "qxadmin_group_setdescription", "record.Clear", "qxadmin_group_get", "qxadmin_group_get",
                  "record.SetNames", "qxadmin_group_create2", "qxadmin_group_setdescription", "record.Clear"));
  // CallNames drops the arguments, so the recorded names are checked here. Each list holds one
  // name, because the object before it was finished and cleared first.
  EXPECT_THAT(fakeadmin::Calls(), Contains(Call{"record.SetNames", {"default-sendral"}}));
  EXPECT_THAT(fakeadmin::Calls(), Contains(Call{"record.SetNames", {"su-admins"}}));
  EXPECT_THAT(fakeadmin::Calls(), Contains(Call{"record.SetNames", {"su-excluded"}}));
  EXPECT_THAT(record.Names(), IsEmpty());
}

TEST_F(AdminTest, AclStepThatFailsKeepsItRecorded) {
  // The attachment is the last building call, so the name must stay even though everything before
  // it succeeded.
  fakeadmin::Fail("qxadmin_protobj_attachacl", "", {0, 3, {"m"}});
  MemoryRecord record;
  EXPECT_EQ(sdazn_create_objects(context_, "host1", "ldap", nullptr, record), 0);
  EXPECT_THAT(record.Names(), ElementsAre("default-sendral"));
  EXPECT_EQ(Stderr(), "qxadmin_protobj_attachacl(/Sendral)\n\nm\n");
}

// An ACL made anew (an administrator deleted it) while the record names a
// group an earlier run left undescribed: the group stays recorded until its
// own step has described it.
TEST_F(AdminTest, RecordOfALaterObjectOutlivesTheAclStep) {
  fakeadmin::SetGroup("su-admins", std::string("cn=su-admins,o=x"));
  MemoryRecord record = NotedRecord("su-admins");
  EXPECT_EQ(sdazn_create_objects(context_, "host1", "ldap", nullptr, record), 1);
  EXPECT_EQ(Stderr(), "");
  // auto copies the log, so the iterators below point into a vector that later calls do not
  // change.
  const auto calls = fakeadmin::Calls();
  const auto attached =
      std::find(calls.begin(), calls.end(), Call{"qxadmin_protobj_attachacl", {"/Sendral", "default-sendral"}});
  ASSERT_NE(attached, calls.end());
  // The ACL leaves the record by writing the names that remain. A Clear at this point would lose
  // su-admins, and its group would stay without a description.
  EXPECT_EQ(*std::next(attached), (Call{"record.SetNames", {"su-admins"}}));
  EXPECT_THAT(calls, Contains(Call{"qxadmin_group_setdescription", {"su-admins", kSuAdminsDescription}}));
  EXPECT_THAT(record.Names(), IsEmpty());
}

// What the record holds while the ACL is being made is what a run killed
// there leaves: the group an earlier run left undescribed must still be
// named in it, or no later run would ever describe that group.
TEST_F(AdminTest, ARunKilledDuringTheAclStepKeepsAnEarlierUnfinishedGroup) {
  fakeadmin::SetGroup("su-admins", std::string("cn=su-admins,o=x"));
  MemoryRecord record = NotedRecord("su-admins");
  EXPECT_EQ(sdazn_create_default_acl(context_, nullptr, record), 1);
  // A copy, because Reset below empties the fake's log while `recorded` still refers into this
  // one.
  const auto calls = fakeadmin::Calls();
  const auto creation =
      std::find_if(calls.begin(), calls.end(), [](const Call& call) { return call.function == "qxadmin_acl_create"; });
  // If the creation were the first call, std::prev would step before the beginning, so this check
  // has to end the test.
  ASSERT_NE(creation, calls.begin());
  ASSERT_NE(creation, calls.end());
  const Call& recorded = *std::prev(creation);
  ASSERT_EQ(recorded.function, "record.SetNames");
  // The arguments of record.SetNames are the names it was given, so they can start the next run's
  // record as they are.
  MemoryRecord leftByTheKill(recorded.args);

  // The next run finishes both, each in its own step.
  fakeadmin::Reset();
  // Reset keeps no group but the template, so the group left by the earlier run has to be put
  // back.
  fakeadmin::SetGroup("su-admins", std::string("cn=su-admins,o=x"));
  EXPECT_EQ(sdazn_create_objects(context_, "host1", "ldap", nullptr, leftByTheKill), 1);
  EXPECT_THAT(fakeadmin::Calls(), Contains(Call{"qxadmin_group_setdescription", {"su-admins", kSuAdminsDescription}}));
  EXPECT_THAT(leftByTheKill.Names(), IsEmpty());
  EXPECT_THAT(record.Names(), ElementsAre("su-admins")) << "the finished ACL step gives the record back";
}

TEST_F(AdminTest, RecordThatCannotBeWrittenStopsBeforeTheCreation) {
  MemoryRecord record;
  // The refused write must stop the step before qxadmin_acl_create: an ACL created without being
  // recorded would, after an interruption, be taken for someone else's.
  record.writable = false;
  EXPECT_EQ(sdazn_create_default_acl(context_, nullptr, record), 0);
  EXPECT_EQ(Stderr(), "The unfinished object default-sendral cannot be recorded.\n");
  EXPECT_TRUE(fakeadmin::Calls().empty());
}

TEST_F(AdminTest, RecordOfAnObjectNoStepBuildsIsClearedAtTheEnd) {
  // No step builds an object of this name, so none would take it out; the full success has to drop
  // it, or it would stay in the record for good.
  MemoryRecord record({"an-object-of-an-older-version"});
  EXPECT_EQ(sdazn_create_objects(context_, "host1", "ldap", nullptr, record), 1);
  EXPECT_THAT(record.Names(), IsEmpty());
}

// Existing groups keep their descriptions unless the record names them.
class ExistingGroupsTest : public AdminTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ExistingGroupsTest, AreOnlyLookedUp) {
  fakeadmin::SetGroup("su-admins", std::string("cn=su-admins,o=x"));
  fakeadmin::SetGroup("su-excluded", std::string("cn=su-excluded,o=x"));
  MemoryRecord record(MemoryRecord::NamesOf(GetParam()));
  EXPECT_EQ(sdazn_create_objects(context_, "host1", "ldap", nullptr, record), 1);
  EXPECT_EQ(Stderr(), "");
  EXPECT_FALSE(WasCalled("qxadmin_group_create2"));
  EXPECT_FALSE(WasCalled("qxadmin_group_setdescription"));
  // The template serves just for the DN of a new group, so an existing group must not cost that
  // lookup.
  EXPECT_THAT(fakeadmin::Calls(), Not(Contains(Call{"qxadmin_group_get", {"qxacld-servers"}})));
}

INSTANTIATE_TEST_SUITE_P(Records, ExistingGroupsTest, ::testing::Values("", "default-sendral"));

// A run interrupted between creating a group and describing it: the next run
// gives the description, creates nothing and clears the record.
TEST_F(AdminTest, RecordedGroupGetsItsDescription) {
  fakeadmin::SetGroup("su-admins", std::string("cn=su-admins,o=x"));
  MemoryRecord record = NotedRecord("su-admins");
  EXPECT_EQ(sdazn_ensure_group(context_, "su-admins", kSuAdminsDescription, record), 1);
  EXPECT_EQ(Stderr(), "");
  // Neither the template lookup nor qxadmin_group_create2 may appear. The Clear comes last, so
  // that a failing description keeps the name.
  const std::vector<Call> expected = {
      {"qxadmin_group_get", {"su-admins"}},
      {"qxadmin_group_setdescription", {"su-admins", kSuAdminsDescription}},
      {"record.Clear", {}},
  };
  EXPECT_EQ(fakeadmin::Calls(), expected);
}

TEST_F(AdminTest, FailedDescriptionOfARecordedGroupIsReportedAndStaysRecorded) {
  fakeadmin::SetGroup("su-admins", std::string("cn=su-admins,o=x"));
  fakeadmin::Fail("qxadmin_group_setdescription", "", {0, 0, {"m"}});
  MemoryRecord record({"su-admins"});
  EXPECT_EQ(sdazn_ensure_group(context_, "su-admins", kSuAdminsDescription, record), 0);
  EXPECT_EQ(Stderr(), "qxadmin_group_setdescription(su-admins)\n\nm\n");
  // With the name kept, the next run tries the description again; without it, the group would
  // count as finished.
  EXPECT_THAT(record.Names(), ElementsAre("su-admins"));
}

TEST_F(AdminTest, TemplateDnWithoutItsNameGivesAnEmptyDn) {
  // Replaces the template's DN by one in which qxacld-servers does not occur, so there is no place
  // to put the new group's name.
  fakeadmin::SetGroup("qxacld-servers", std::string("cn=templates,secAuthority=Default"));
  EXPECT_EQ(sdazn_ensure_group(context_, "su-admins", kSuAdminsDescription), 1);
  // The DN arrives as an empty string, not as null, which the fake would log as (null) like the
  // container. The group is still made and nothing is reported.
  EXPECT_THAT(fakeadmin::Calls(), Contains(Call{"qxadmin_group_create2", {"su-admins", "", "su-admins", "(null)"}}));
  EXPECT_EQ(Stderr(), "");
}

TEST_F(AdminTest, GroupWithoutDerivableDnGivesTwoReports) {
  // The rule hits the template's lookup alone. The fake does not know su-admins either, and that
  // is what sends the step to the template.
  fakeadmin::Fail("qxadmin_group_get", "qxacld-servers", {0, 2, {"no template"}});
  EXPECT_EQ(sdazn_create_objects(context_, "host1", "ldap", nullptr), 0);
  // The first report carries the library's message; the second names the group that could not be
  // made and has no message.
  EXPECT_EQ(Stderr(), "qxadmin_group_get(qxacld-servers)\n\nno template\nsdazn_get_group_dn(su-admins) failed.\n");
  EXPECT_FALSE(WasCalled("qxadmin_group_create2"));
}

TEST_F(AdminTest, NullGroupNeedsNothing) {
  // A null name means nothing to do and is not an error.
  EXPECT_EQ(sdazn_ensure_group(context_, nullptr, "d"), 1);
  EXPECT_TRUE(fakeadmin::Calls().empty());
}

TEST_F(AdminTest, MissingHostStopsBeforeAnyCall) {
  // The principal is built before the first library call, so a missing host leaves nothing half
  // registered.
  EXPECT_EQ(sdazn_create_objects(context_, nullptr, "ldap", nullptr), 0);
  EXPECT_EQ(Stderr(), "sdazn_get_principal failed.\n");
  EXPECT_TRUE(fakeadmin::Calls().empty());
}

}  // namespace
