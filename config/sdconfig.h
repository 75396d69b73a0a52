// The server's authorization objects in the management server's database:
// creating them at configuration, removing the server's own ones at
// unconfiguration, and reporting failed administration calls.
//
// Result convention: 1 for success; on failure the failing step's value,
// which is 0 or whatever the failing administration call gave.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "product/rkadminapi/rkadminapi.h"

// Where a configuration notes the objects it is building over several calls
// (the ACL, a switch-user group), each from before its creation until its
// last step succeeded. An object that exists and is named here was started by
// an interrupted run and is finished; one that exists and is not named here
// is someone else's and stays as it is. The record is a list of names:
// several when runs were interrupted at different steps. SetNames and Clear
// give true when stored.
class UnfinishedObjectRecord {
 public:
  virtual ~UnfinishedObjectRecord() = default;
  // The recorded names, in the order recorded; none when nothing is recorded.
  virtual std::vector<std::string> Names() const = 0;
  // Records exactly these names (at least one; Clear records none).
  virtual bool SetNames(const std::vector<std::string>& names) = 0;
  virtual bool Clear() = 0;
};

// Writes a failure report to standard error (never a message box): the
// format (at most one "%s", filled with `argument`) and a line end when a
// format is given, then "\n%s\n" for each message of the response. Either
// may be null. Takes ownership of nothing.
void sdazn_report(const char* format, const char* argument, qxadmin_response* response);
// sdazn_report without an argument.
void sdazn_report_text(const char* format, qxadmin_response* response);

// The server's principal: "sendrald-HOST" for the registry type
// "active_directory" (exactly), "sendrald/HOST" for any other or none.
// Empty when the host is null or memory is short.
std::optional<std::string> sdazn_get_principal(const char* host, const char* registry_type);

// A group's registry DN, made from the template group's DN by putting the
// group's name where the template's name first appears (empty when the
// template DN is missing or does not hold that name). 1 with `dn` set, or 0
// with `dn` empty after the failure has been reported.
int sdazn_get_group_dn(qxadmin_context* context, const char* group, std::optional<std::string>& dn);

// Makes the group exist with its description; an existing group keeps its
// description unless the record names it (its creation was interrupted). 1
// when the group exists or was made. Without a record an existing group is
// only looked up.
int sdazn_ensure_group(qxadmin_context* context, const char* group, const char* description,
                       UnfinishedObjectRecord& record);
int sdazn_ensure_group(qxadmin_context* context, const char* group, const char* description);

// The steps of sdazn_create_objects; an object or membership that already
// exists counts as success where the step says so.
int sdazn_add_to_server_groups(qxadmin_context* context, const char* principal);
int sdazn_create_objectspaces(qxadmin_context* context);
// `domain` (may be null) qualifies the ACL's named entries: "qx-admin@DOMAIN".
// An existing ACL is built to the end only when the record names it;
// otherwise (and always without a record) it is left as it is.
int sdazn_create_default_acl(qxadmin_context* context, const char* domain, UnfinishedObjectRecord& record);
int sdazn_create_default_acl(qxadmin_context* context, const char* domain);
int sdazn_create_server_object(qxadmin_context* context, const char* object);

// Registers the server: principal in the server groups, object space,
// default ACL, protected object, switch-user groups. Stops at the first step
// that fails; what earlier steps made stays. After a full success the record
// is empty.
int sdazn_create_objects(qxadmin_context* context, const char* host, const char* registry_type, const char* domain,
                         UnfinishedObjectRecord& record);
// Without a record: every existing object is accepted unchanged.
int sdazn_create_objects(qxadmin_context* context, const char* host, const char* registry_type, const char* domain);

// 1 when the principal left every server group, 0 when any removal failed;
// every failure is reported and the remaining groups are still tried.
int sdazn_remove_from_server_groups(qxadmin_context* context, const char* principal);
// The value of the protected object's deletion.
int sdazn_delete_server_object(qxadmin_context* context, const char* object);

// Takes this server out of the database, best-effort: 0 only when the
// principal cannot be built, otherwise 1 whatever the removals gave. Shared
// objects (object space, ACL, groups) stay.
int sdazn_remove_objects(qxadmin_context* context, const char* host, const char* registry_type);
