// An in-memory administration library for unit tests. Every call succeeds
// (1, a response without messages) unless a failure rule matches it; the
// only state kept is the set of groups that exist, so that lookups and
// creations behave plausibly. Every call is recorded with its arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "product/rkadminapi/rkadminapi.h"

namespace fakeadmin {

struct Call {
  std::string function;           // "qxadmin_acl_setgroup"
  std::vector<std::string> args;  // text arguments after the context; null as "(null)"
  bool operator==(const Call& other) const { return function == other.function && args == other.args; }
};

struct Failure {
  int value = 0;   // what the call returns
  int reason = 0;  // what qxadmin_response_getreason gives for its response
  std::vector<std::string> messages;
};

// Forgets rules, calls and groups; the groups are then only the template
// group "qxacld-servers" with the DN "cn=qxacld-servers,cn=SecurityGroups,secAuthority=Default".
void Reset();

// Makes calls of `function` ("" = every function) whose first text argument
// is `argument` ("" = any) fail. The first matching rule wins.
void Fail(const std::string& function, const std::string& argument, const Failure& failure);

// Adds or replaces a group; an empty DN makes qxadmin_group_getdn give null.
void SetGroup(const std::string& name, const std::optional<std::string>& dn);
bool HasGroup(const std::string& name);

// Adds a call made outside the library (such as a write of the unfinished
// object's record), so that its place among the library's calls shows.
void Note(const Call& call);

const std::vector<Call>& Calls();
// The names of the recorded calls, in order.
std::vector<std::string> CallNames();

// A live response, as a failed call would hand it out.
qxadmin_response* MakeResponse(int reason, std::vector<std::string> messages);

// Responses and group objects handed out and not yet released.
int LiveObjects();
// qxadmin_free calls with a pointer that is not a live object (a double
// release, say).
int UnknownFrees();

// The context that qxadmin_context_createdefault hands out.
qxadmin_context* TheContext();

}  // namespace fakeadmin
