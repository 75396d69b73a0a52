// Our stand-in administration library: the calls of rkadminapi.h over
// the sandbox's authorization database. The sandbox's management server
// checks the login; every call fails with reason kUnavailable while it does
// not answer.
#include "product/rkadminapi/rkadminapi.h"

#include <mutex>
#include <set>
#include <string>
#include <type_traits>

#include "product/rkadminapi/operations.h"
#include "product/rkadminapi/response.h"

struct qxadmin_context {
  std::string root;  // the sandbox folder
};

namespace {

using rkadmin::Failure;
using rkadmin::Outcome;
using rkadmin::authz::Database;
namespace ops = rkadmin::ops;

// Every response and group object handed out and not yet released, so that
// qxadmin_free can tell them apart and ignores anything else.
class LiveObjects {
 public:
  template <typename T>
  T* Add(T* object) {
    const std::lock_guard<std::mutex> hold(mutex_);
    (std::is_same_v<T, qxadmin_response> ? responses_ : groups_).insert(object);
    return object;
  }

  void Free(void* object) {
    const std::lock_guard<std::mutex> hold(mutex_);
    if (responses_.erase(object) != 0) {
      delete static_cast<qxadmin_response*>(object);
    } else if (groups_.erase(object) != 0) {
      delete static_cast<qxadmin_group*>(object);
    }
  }

 private:
  std::mutex mutex_;
  std::set<void*> responses_;
  std::set<void*> groups_;
};

LiveObjects& Live() {
  static LiveObjects live;
  return live;
}

int Respond(const Outcome& outcome, qxadmin_response** response) {
  if (response != nullptr) {
    auto* made = new qxadmin_response{outcome.reason, {}};
    if (!outcome.message.empty()) made->messages.push_back(outcome.message);
    *response = Live().Add(made);
  }
  return outcome.value;
}

bool AnyMissing(std::initializer_list<const char*> texts) {
  for (const char* text : texts) {
    if (text == nullptr) return true;
  }
  return false;
}

// Runs one change of the database for a call with the given text arguments.
template <typename Change>
int Call(qxadmin_context* context, std::initializer_list<const char*> texts, qxadmin_response** response,
         Change change) {
  if (context == nullptr) return Respond(Failure(rkadmin::kInvalid, "No administration context."), response);
  if (AnyMissing(texts)) return Respond(Failure(rkadmin::kInvalid, "A required argument is missing."), response);
  return Respond(rkadmin::Apply(context->root, change), response);
}

Outcome Login(const char* user, const char* password, qxadmin_context** context) {
  const auto root = rkadmin::FindSandbox();
  if (!root) return Failure(rkadmin::kUnavailable, "The management server's location is not known.");
  const Outcome outcome = rkadmin::CheckLogin(*root, user, password);
  if (outcome.value == 1) *context = new qxadmin_context{*root};
  return outcome;
}

}  // namespace

extern "C" {

int qxadmin_context_createdefault(const char* user, const char* password, qxadmin_context** context,
                                  qxadmin_response** response) {
  if (context == nullptr) return Respond(Failure(rkadmin::kInvalid, "No place for the context."), response);
  *context = nullptr;
  return Respond(Login(user, password, context), response);
}

int qxadmin_group_get(qxadmin_context* context, const char* group, qxadmin_group** object,
                      qxadmin_response** response) {
  if (object != nullptr) *object = nullptr;
  std::string dn;
  const int result = Call(context, {group}, response, [&](Database& db) { return ops::GetGroup(db, group, dn); });
  if (result == 1 && object != nullptr) *object = Live().Add(new qxadmin_group{dn});
  return result;
}

int qxadmin_group_create2(qxadmin_context* context, const char* group, const char* dn, const char* cn,
                          const char* /*container*/, qxadmin_response** response) {
  return Call(context, {group, dn, cn}, response, [&](Database& db) { return ops::CreateGroup(db, group, dn, cn); });
}

int qxadmin_group_setdescription(qxadmin_context* context, const char* group, const char* description,
                                 qxadmin_response** response) {
  return Call(context, {group, description}, response,
              [&](Database& db) { return ops::SetGroupDescription(db, group, description); });
}

int qxadmin_group_addmember(qxadmin_context* context, const char* group, const char* principal,
                            qxadmin_response** response) {
  return Call(context, {group, principal}, response,
              [&](Database& db) { return ops::AddMember(db, group, principal); });
}

int qxadmin_group_removemember(qxadmin_context* context, const char* group, const char* principal,
                               qxadmin_response** response) {
  return Call(context, {group, principal}, response,
              [&](Database& db) { return ops::RemoveMember(db, group, principal); });
}

int qxadmin_objectspace_create(qxadmin_context* context, const char* name, int type, const char* description,
                               qxadmin_response** response) {
  return Call(context, {name, description}, response,
              [&](Database& db) { return ops::CreateObjectSpace(db, name, type, description); });
}

int qxadmin_protobj_create(qxadmin_context* context, const char* name, int type, const char* description,
                           qxadmin_response** response) {
  return Call(context, {name, description}, response,
              [&](Database& db) { return ops::CreateObject(db, name, type, description); });
}

int qxadmin_protobj_attachacl(qxadmin_context* context, const char* object, const char* acl,
                              qxadmin_response** response) {
  return Call(context, {object, acl}, response, [&](Database& db) { return ops::AttachAcl(db, object, acl); });
}

int qxadmin_protobj_delete(qxadmin_context* context, const char* object, qxadmin_response** response) {
  return Call(context, {object}, response, [&](Database& db) { return ops::DeleteObject(db, object); });
}

int qxadmin_acl_create(qxadmin_context* context, const char* acl, qxadmin_response** response) {
  return Call(context, {acl}, response, [&](Database& db) { return ops::CreateAcl(db, acl); });
}

int qxadmin_acl_setdescription(qxadmin_context* context, const char* acl, const char* description,
                               qxadmin_response** response) {
  return Call(context, {acl, description}, response,
              [&](Database& db) { return ops::SetAclDescription(db, acl, description); });
}

int qxadmin_acl_setgroup(qxadmin_context* context, const char* acl, const char* group, const char* permissions,
                         qxadmin_response** response) {
  return Call(context, {acl, group, permissions}, response,
              [&](Database& db) { return ops::SetAclEntry(db, acl, ops::EntryKind::Group, group, permissions); });
}

int qxadmin_acl_setuser(qxadmin_context* context, const char* acl, const char* user, const char* permissions,
                        qxadmin_response** response) {
  return Call(context, {acl, user, permissions}, response,
              [&](Database& db) { return ops::SetAclEntry(db, acl, ops::EntryKind::User, user, permissions); });
}

int qxadmin_acl_setanyother(qxadmin_context* context, const char* acl, const char* permissions,
                            qxadmin_response** response) {
  return Call(context, {acl, permissions}, response,
              [&](Database& db) { return ops::SetAclAnyOther(db, acl, permissions); });
}

int qxadmin_acl_setunauth(qxadmin_context* context, const char* acl, const char* permissions,
                          qxadmin_response** response) {
  return Call(context, {acl, permissions}, response,
              [&](Database& db) { return ops::SetAclUnauthenticated(db, acl, permissions); });
}

void qxadmin_free(void* object) {
  if (object != nullptr) Live().Free(object);
}

}  // extern "C"
