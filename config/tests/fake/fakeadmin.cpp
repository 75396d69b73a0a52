/*
 * Plays the administration library in memory: the qxadmin_ functions log their arguments as text
 * and answer from the rules a test has set, or with 1 and an empty response when no rule matches.
 * All state sits in one static State, shared by these functions and the control functions of the
 * namespace, so a test starts with Reset, sets rules and groups, runs the code and then reads the
 * log. Responses and group objects are tracked from creation to qxadmin_free, which lets a fixture
 * find leaks and double releases.
 */
#include "config/tests/fake/fakeadmin.h"

#include <map>
#include <set>

#include "product/rkadminapi/response.h"

// Defined here so that State can hold one by value. The functions that take a context ignore it;
// it just gives callers a pointer that is not null.
struct qxadmin_context {
  int unused = 0;
};

namespace fakeadmin {
namespace {

constexpr const char* kTemplateGroup = "qxacld-servers";
// Contains the group's own name, which the derivation of another group's DN replaces.
constexpr const char* kTemplateDn = "cn=qxacld-servers,cn=SecurityGroups,secAuthority=Default";

// An empty function or argument matches anything, so a rule with both empty makes all calls fail.
struct Rule {
  std::string function;
  std::string argument;
  Failure failure;
};

struct State {
  std::vector<Rule> rules;
  std::vector<Call> calls;
  // The one kind of object the fake remembers. ACLs, object spaces and memberships are not kept,
  // so creating one twice succeeds unless a rule says otherwise.
  std::map<std::string, std::string> groups;  // name -> DN
  // Live objects by address, held as void* because that is all qxadmin_free receives.
  std::set<void*> responses;
  std::set<void*> groupObjects;
  int unknownFrees = 0;
  qxadmin_context context;
};

State& TheState() {
  // Built on first use and with the template group already in it, so a lookup works even before
  // the first Reset.
  static State state = [] {
    State fresh;
    fresh.groups[kTemplateGroup] = kTemplateDn;
    return fresh;
  }();
  return state;
}

// Lets expectations tell a null argument, logged as (null), from an empty string.
std::string Text(const char* text) { return text != nullptr ? text : "(null)"; }

// The first matching rule wins, so an earlier general rule hides a later specific one. The pointer
// refers into the rule list and holds until that list changes.
const Failure* MatchingRule(const Call& call) {
  for (const Rule& rule : TheState().rules) {
    const bool functionMatches = rule.function.empty() || rule.function == call.function;
    const bool argumentMatches = rule.argument.empty() || (!call.args.empty() && rule.argument == call.args[0]);
    if (functionMatches && argumentMatches) return &rule.failure;
  }
  return nullptr;
}

qxadmin_response* NewResponse(int reason, std::vector<std::string> messages) {
  auto* response = new qxadmin_response{reason, std::move(messages)};
  TheState().responses.insert(response);
  return response;
}

// Records the call and answers it from the rules: 1 and an empty response
// unless a rule makes it fail.
int Answer(const char* function, std::vector<std::string> args, qxadmin_response** response) {
  Call call{function, std::move(args)};
  // Logged before the rules are consulted, so failing calls appear in the log as well.
  TheState().calls.push_back(call);
  const Failure* failure = MatchingRule(call);
  if (response != nullptr) {
    *response = failure != nullptr ? NewResponse(failure->reason, failure->messages) : NewResponse(0, {});
  }
  return failure != nullptr ? failure->value : 1;
}

}  // namespace

qxadmin_response* MakeResponse(int reason, std::vector<std::string> messages) {
  return NewResponse(reason, std::move(messages));
}

void Reset() {
  // Deletes what the last test left before the sets are emptied, since they hold the last pointers
  // to these objects. The context is not replaced, so pointers to it stay valid.
  for (void* response : TheState().responses) delete static_cast<qxadmin_response*>(response);
  for (void* group : TheState().groupObjects) delete static_cast<qxadmin_group*>(group);
  State& state = TheState();
  state.rules.clear();
  state.calls.clear();
  state.responses.clear();
  state.groupObjects.clear();
  state.unknownFrees = 0;
  state.groups = {{kTemplateGroup, kTemplateDn}};
}

void Fail(const std::string& function, const std::string& argument, const Failure& failure) {
  TheState().rules.push_back({function, argument, failure});
}

void SetGroup(const std::string& name, const std::optional<std::string>& dn) {
  // A group without a DN is stored with an empty one and still counts as existing.
  TheState().groups[name] = dn.value_or(std::string());
}

bool HasGroup(const std::string& name) { return TheState().groups.count(name) != 0; }

void Note(const Call& call) { TheState().calls.push_back(call); }

// Refers to the live log: later calls extend it and Reset empties it, so a caller that needs it
// longer takes a copy.
const std::vector<Call>& Calls() { return TheState().calls; }

std::vector<std::string> CallNames() {
  std::vector<std::string> names;
  for (const Call& call : TheState().calls) names.push_back(call.function);
  return names;
}

int LiveObjects() { return static_cast<int>(TheState().responses.size() + TheState().groupObjects.size()); }

int UnknownFrees() { return TheState().unknownFrees; }

qxadmin_context* TheContext() { return &TheState().context; }

}  // namespace fakeadmin

using fakeadmin::Answer;
using fakeadmin::State;
using fakeadmin::Text;
using fakeadmin::TheState;

extern "C" {

int qxadmin_context_createdefault(const char* user, const char* password, qxadmin_context** context,
                                  qxadmin_response** response) {
  const int result = Answer("qxadmin_context_createdefault", {Text(user), Text(password)}, response);
  *context = result == 1 ? &TheState().context : nullptr;
  return result;
}

int qxadmin_group_get(qxadmin_context*, const char* group, qxadmin_group** object, qxadmin_response** response) {
  *object = nullptr;
  int result = Answer("qxadmin_group_get", {Text(group)}, response);
  const auto known = TheState().groups.find(Text(group));
  if (result == 1 && known == TheState().groups.end()) {
    // Answer has already made a success response. It is released before being replaced, or it
    // would stay in the live set and show up as a leak.
    qxadmin_free(*response);
    *response = fakeadmin::NewResponse(2, {"The group " + Text(group) + " does not exist."});
    result = 0;
  }
  // A rule with another value than 1 leaves the object null, even for a known group.
  if (result == 1) {
    *object = new qxadmin_group{known->second};
    TheState().groupObjects.insert(*object);
  }
  return result;
}

int qxadmin_group_create2(qxadmin_context*, const char* group, const char* dn, const char* cn, const char* container,
                          qxadmin_response** response) {
  const int result = Answer("qxadmin_group_create2", {Text(group), Text(dn), Text(cn), Text(container)}, response);
  // The new group is found by later lookups. An existing one is not refused; its DN is
  // overwritten.
  if (result == 1) TheState().groups[Text(group)] = Text(dn);
  return result;
}

int qxadmin_group_setdescription(qxadmin_context*, const char* group, const char* description,
                                 qxadmin_response** response) {
  return Answer("qxadmin_group_setdescription", {Text(group), Text(description)}, response);
}

int qxadmin_group_addmember(qxadmin_context*, const char* group, const char* principal, qxadmin_response** response) {
  return Answer("qxadmin_group_addmember", {Text(group), Text(principal)}, response);
}

int qxadmin_group_removemember(qxadmin_context*, const char* group, const char* principal,
                               qxadmin_response** response) {
  return Answer("qxadmin_group_removemember", {Text(group), Text(principal)}, response);
}

int qxadmin_objectspace_create(qxadmin_context*, const char* name, int type, const char* description,
                               qxadmin_response** response) {
  return Answer("qxadmin_objectspace_create", {Text(name), std::to_string(type), Text(description)}, response);
}

int qxadmin_protobj_create(qxadmin_context*, const char* name, int type, const char* description,
                           qxadmin_response** response) {
  return Answer("qxadmin_protobj_create", {Text(name), std::to_string(type), Text(description)}, response);
}

int qxadmin_protobj_attachacl(qxadmin_context*, const char* object, const char* acl, qxadmin_response** response) {
  return Answer("qxadmin_protobj_attachacl", {Text(object), Text(acl)}, response);
}

int qxadmin_protobj_delete(qxadmin_context*, const char* object, qxadmin_response** response) {
  return Answer("qxadmin_protobj_delete", {Text(object)}, response);
}

int qxadmin_acl_create(qxadmin_context*, const char* acl, qxadmin_response** response) {
  return Answer("qxadmin_acl_create", {Text(acl)}, response);
}

int qxadmin_acl_setdescription(qxadmin_context*, const char* acl, const char* description,
                               qxadmin_response** response) {
  return Answer("qxadmin_acl_setdescription", {Text(acl), Text(description)}, response);
}

// Rules for the named entries match on the entry (group or user), not on
// the ACL, which is always the same.
int qxadmin_acl_setgroup(qxadmin_context*, const char* acl, const char* group, const char* permissions,
                         qxadmin_response** response) {
  return Answer("qxadmin_acl_setgroup", {Text(group), Text(permissions), Text(acl)}, response);
}

int qxadmin_acl_setuser(qxadmin_context*, const char* acl, const char* user, const char* permissions,
                        qxadmin_response** response) {
  return Answer("qxadmin_acl_setuser", {Text(user), Text(permissions), Text(acl)}, response);
}

// There is no entry name here, so a rule's argument is compared with the ACL's name.
int qxadmin_acl_setanyother(qxadmin_context*, const char* acl, const char* permissions, qxadmin_response** response) {
  return Answer("qxadmin_acl_setanyother", {Text(acl), Text(permissions)}, response);
}

int qxadmin_acl_setunauth(qxadmin_context*, const char* acl, const char* permissions, qxadmin_response** response) {
  return Answer("qxadmin_acl_setunauth", {Text(acl), Text(permissions)}, response);
}

void qxadmin_free(void* object) {
  if (object == nullptr) return;
  State& state = TheState();
  // Erasing tells whether the address is live and of which type, which must be known before the
  // delete. Releasing a response twice deletes it once; the second time neither set holds it, so
  // it is counted and not touched.
  if (state.responses.erase(object) != 0) {
    delete static_cast<qxadmin_response*>(object);
  } else if (state.groupObjects.erase(object) != 0) {
    delete static_cast<qxadmin_group*>(object);
  } else {
    ++state.unknownFrees;
  }
}

}  // extern "C"
