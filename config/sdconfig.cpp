#include "config/sdconfig.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "config/admin_owners.h"
#include "messages/catalog_text.h"
#include "messages/format.h"
#include "messages/msgtable.h"

namespace {

// Joined (never created) by every server, in this order.
constexpr const char* kServerGroups[] = {"securitygroup", "sendral-servers", "wardend-servers"};

constexpr const char* kObjectSpaces[] = {"/Sendral"};
constexpr int kObjectSpaceType = 10;
constexpr const char* kObjectSpaceDescription = "Sendral Objectspace";

constexpr const char* kAcl = "default-sendral";
constexpr const char* kAclDescription = "Default Sendral ACL";
constexpr const char* kSendralSpace = "/Sendral";

struct NamedAclEntry {
  bool isGroup;
  const char* who;  // qualified with "@DOMAIN" when a domain is given
  const char* permissions;
};
constexpr NamedAclEntry kAclEntries[] = {
    {true, "qx-admin", "Tcmdbvarxls"},
    {true, "sendral-servers", "Tgmdbrxls"},
    {false, "sec_master", "TcmdbBvarxls"},
};
constexpr const char* kAnyOtherPermissions = "rTx";
constexpr const char* kUnauthenticatedPermissions = "T";

constexpr int kServerObjectType = 5;
constexpr const char* kServerObjectDescription = "Sendral Server Object";

constexpr const char* kSwitchUserAdmins = "su-admins";
constexpr const char* kSwitchUserAdminsDescription =
    "USE WITH CAUTION - Members of this group can impersonate other users via the Switch User operation.";
constexpr const char* kSwitchUserExcluded = "su-excluded";
constexpr const char* kSwitchUserExcludedDescription =
    "Members of this group cannot be impersonated using the Switch User operation.";

// New groups take their registry DN from this group's DN.
constexpr const char* kTemplateGroup = "qxacld-servers";

using qx::unique_group;
using qx::unique_response;

// A failed call whose response says the object or membership is already
// there; such failures are accepted where the server may have been
// configured before.
bool AlreadyExists(int result, const unique_response& response) {
  return result != 1 && response.get() != nullptr && qxadmin_response_getreason(response.get()) == 1;
}

// Writes the names back, or clears the record when none is left.
bool StoreNames(UnfinishedObjectRecord& record, const std::vector<std::string>& names) {
  return names.empty() ? record.Clear() : record.SetNames(names);
}

// The record while one object is built: its name is added before the
// creation and taken out once the object is finished (or was not made at
// all). The names of other unfinished objects stay, so that an object an
// earlier run left unfinished stays named until its own step finishes it,
// however often later runs are interrupted elsewhere.
class RecordedBuild {
 public:
  RecordedBuild(UnfinishedObjectRecord& record, const char* name)
      : record_(record), name_(name), others_(record.Names()) {
    const auto own = std::find(others_.begin(), others_.end(), name_);
    interrupted_ = own != others_.end();
    if (interrupted_) others_.erase(own);
  }

  // An earlier run created the object and did not finish it.
  bool WasInterrupted() const { return interrupted_; }

  bool Start() {
    if (WasInterrupted()) return true;
    std::vector<std::string> names = others_;
    names.emplace_back(name_);
    if (StoreNames(record_, names)) return true;
    sdazn_report(qx::CatalogText(MSG_UNFINISHED_NOT_RECORDED), name_, nullptr);
    return false;
  }

  // 1, or 0 after a report when the record cannot be written.
  int End() {
    if (StoreNames(record_, others_)) return 1;
    sdazn_report(qx::CatalogText(MSG_UNFINISHED_NOT_CLEARED), name_, nullptr);
    return 0;
  }

 private:
  UnfinishedObjectRecord& record_;
  const char* name_;
  std::vector<std::string> others_;
  bool interrupted_ = false;
};

// The record of callers that keep none: nothing is ever named, so every
// existing object is accepted as it is.
class NoRecord : public UnfinishedObjectRecord {
 public:
  std::vector<std::string> Names() const override { return {}; }
  bool SetNames(const std::vector<std::string>&) override { return true; }
  bool Clear() override { return true; }
};

// Builds a name; empty when memory is short, so that callers can report it
// instead of the run ending on an exception.
template <typename Build>
std::optional<std::string> TryBuild(Build build) noexcept {
  try {
    return build();
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<std::string> ServerObjectName(const char* host) {
  return TryBuild([host] { return std::string(kSendralSpace) + "/" + host; });
}

int SetNamedAclEntry(qxadmin_context* context, const NamedAclEntry& entry, const char* domain) {
  const auto who = TryBuild([&] { return domain != nullptr ? std::string(entry.who) + "@" + domain : entry.who; });
  if (!who) {
    sdazn_report_text("Out of memory.", nullptr);
    return 0;
  }
  unique_response response;
  const int result = entry.isGroup
                         ? qxadmin_acl_setgroup(context, kAcl, who->c_str(), entry.permissions, response.put())
                         : qxadmin_acl_setuser(context, kAcl, who->c_str(), entry.permissions, response.put());
  // The report names the entry as the table has it, without the domain.
  if (result != 1) {
    sdazn_report(entry.isGroup ? "qxadmin_acl_setgroup(%s)" : "qxadmin_acl_setuser(%s)", entry.who, response.get());
  }
  return result;
}

// Description, entries and attachment of the ACL, in this order.
int FillDefaultAcl(qxadmin_context* context, const char* domain) {
  unique_response response;
  int result = qxadmin_acl_setdescription(context, kAcl, kAclDescription, response.put());
  if (result != 1) {
    sdazn_report("qxadmin_acl_setdescription(%s)", kAcl, response.get());
    return result;
  }
  for (const NamedAclEntry& entry : kAclEntries) {
    result = SetNamedAclEntry(context, entry, domain);
    if (result != 1) return result;
  }
  result = qxadmin_acl_setanyother(context, kAcl, kAnyOtherPermissions, response.put());
  if (result != 1) {
    sdazn_report_text("qxadmin_acl_setanyother()", response.get());
    return result;
  }
  result = qxadmin_acl_setunauth(context, kAcl, kUnauthenticatedPermissions, response.put());
  if (result != 1) {
    // The report text is the established one, spelling included.
    sdazn_report_text("qxadmin_acl_setunuath()", response.get());
    return result;
  }
  result = qxadmin_protobj_attachacl(context, kSendralSpace, kAcl, response.put());
  if (result != 1) sdazn_report("qxadmin_protobj_attachacl(%s)", kSendralSpace, response.get());
  return result;
}

// The template DN with its first "qxacld-servers" replaced by the group;
// empty when the template DN does not hold that name.
std::string DeriveDn(const std::string& templateDn, const char* group) {
  const auto at = templateDn.find(kTemplateGroup);
  if (at == std::string::npos) return std::string();
  std::string dn;
  dn.reserve(templateDn.size() + std::strlen(group));
  dn.append(templateDn, 0, at).append(group).append(templateDn, at + std::strlen(kTemplateGroup));
  return dn;
}

// This call reports failure with 0 only.
int SetGroupDescription(qxadmin_context* context, const char* group, const char* description) {
  unique_response response;
  if (qxadmin_group_setdescription(context, group, description, response.put()) == 0) {
    sdazn_report("qxadmin_group_setdescription(%s)", group, response.get());
    return 0;
  }
  return 1;
}

int CreateGroup(qxadmin_context* context, const char* group, const char* description, RecordedBuild& build) {
  std::optional<std::string> dn;
  int result = sdazn_get_group_dn(context, group, dn);
  if (result != 1) {
    sdazn_report("sdazn_get_group_dn(%s) failed.", group, nullptr);
    return result;
  }
  if (!build.Start()) return 0;
  unique_response response;
  result = qxadmin_group_create2(context, group, dn->c_str(), group, nullptr, response.put());
  if (result != 1) {
    sdazn_report("qxadmin_group_create2(%s)", group, response.get());
    // Nothing was made: the record names what it named before.
    build.End();
    return result;
  }
  result = SetGroupDescription(context, group, description);
  return result == 1 ? build.End() : result;
}

}  // namespace

void sdazn_report(const char* format, const char* argument, qxadmin_response* response) {
  if (format != nullptr) {
    qx::PrintError("%s\n", qx::Format(format, argument != nullptr ? argument : "").c_str());
  }
  if (response == nullptr) return;
  // The count is asked again before each message.
  for (int index = 0; index < qxadmin_response_getcount(response); ++index) {
    const char* message = qxadmin_response_getmessage(response, index);
    qx::PrintError("\n%s\n", message != nullptr ? message : "");
  }
}

void sdazn_report_text(const char* format, qxadmin_response* response) { sdazn_report(format, nullptr, response); }

std::optional<std::string> sdazn_get_principal(const char* host, const char* registry_type) {
  if (host == nullptr) return std::nullopt;
  const bool activeDirectory = registry_type != nullptr && std::strcmp(registry_type, "active_directory") == 0;
  // Active Directory does not accept "/" in the name.
  const char separator = activeDirectory ? '-' : '/';
  return TryBuild([&] { return std::string("sendrald") + separator + host; });
}

int sdazn_get_group_dn(qxadmin_context* context, const char* group, std::optional<std::string>& dn) {
  dn.reset();
  unique_group templateGroup;
  unique_response response;
  if (qxadmin_group_get(context, kTemplateGroup, templateGroup.put(), response.put()) != 1) {
    sdazn_report("qxadmin_group_get(%s)", kTemplateGroup, response.get());
    return 0;
  }
  const char* templateDn = qxadmin_group_getdn(templateGroup.get());
  dn = TryBuild([&] { return templateDn != nullptr ? DeriveDn(templateDn, group) : std::string(); });
  if (!dn) {
    sdazn_report_text("Out of memory.", nullptr);
    return 0;
  }
  return 1;
}

int sdazn_ensure_group(qxadmin_context* context, const char* group, const char* description,
                       UnfinishedObjectRecord& record) {
  if (group == nullptr) return 1;
  RecordedBuild build(record, group);
  {
    // The lookup is only a test for existence: nothing is reported.
    unique_group existing;
    unique_response response;
    if (qxadmin_group_get(context, group, existing.put(), response.put()) != 1) {
      return CreateGroup(context, group, description, build);
    }
  }
  // An existing group keeps its description unless this configuration's
  // interrupted creation of it never got to set one.
  if (!build.WasInterrupted()) return 1;
  const int result = SetGroupDescription(context, group, description);
  return result == 1 ? build.End() : result;
}

int sdazn_ensure_group(qxadmin_context* context, const char* group, const char* description) {
  NoRecord none;
  return sdazn_ensure_group(context, group, description, none);
}

int sdazn_add_to_server_groups(qxadmin_context* context, const char* principal) {
  for (const char* group : kServerGroups) {
    unique_response response;
    const int result = qxadmin_group_addmember(context, group, principal, response.put());
    if (result == 1 || AlreadyExists(result, response)) continue;
    sdazn_report("qxadmin_group_addmember(%s)", group, response.get());
    return result;
  }
  return 1;
}

int sdazn_create_objectspaces(qxadmin_context* context) {
  for (const char* name : kObjectSpaces) {
    unique_response response;
    const int result =
        qxadmin_objectspace_create(context, name, kObjectSpaceType, kObjectSpaceDescription, response.put());
    if (result == 1 || AlreadyExists(result, response)) continue;
    sdazn_report("qxadmin_objectspace_create(%s)", name, response.get());
    return result;
  }
  return 1;
}

int sdazn_create_default_acl(qxadmin_context* context, const char* domain, UnfinishedObjectRecord& record) {
  RecordedBuild build(record, kAcl);
  // There is no lookup of an ACL: it is recorded before every creation, as
  // the creation is what tells whether it exists.
  if (!build.Start()) return 0;
  unique_response response;
  int result = qxadmin_acl_create(context, kAcl, response.put());
  const bool exists = AlreadyExists(result, response);
  // An existing ACL that this configuration did not leave unfinished is left
  // exactly as it is: no new description or entries, no second attachment.
  if (exists && !build.WasInterrupted()) return build.End();
  if (result != 1 && !exists) {
    sdazn_report("qxadmin_acl_create(%s)", kAcl, response.get());
    build.End();
    return result;
  }
  result = FillDefaultAcl(context, domain);
  return result == 1 ? build.End() : result;
}

int sdazn_create_default_acl(qxadmin_context* context, const char* domain) {
  NoRecord none;
  return sdazn_create_default_acl(context, domain, none);
}

int sdazn_create_server_object(qxadmin_context* context, const char* object) {
  unique_response response;
  const int result =
      qxadmin_protobj_create(context, object, kServerObjectType, kServerObjectDescription, response.put());
  if (result == 1 || AlreadyExists(result, response)) return 1;
  sdazn_report("qxadmin_protobj_create(%s)", object, response.get());
  return result;
}

int sdazn_create_objects(qxadmin_context* context, const char* host, const char* registry_type, const char* domain,
                         UnfinishedObjectRecord& record) {
  const auto principal = sdazn_get_principal(host, registry_type);
  if (!principal) {
    sdazn_report_text("sdazn_get_principal failed.", nullptr);
    return 0;
  }
  int result = sdazn_add_to_server_groups(context, principal->c_str());
  if (result != 1) return result;
  result = sdazn_create_objectspaces(context);
  if (result != 1) return result;
  result = sdazn_create_default_acl(context, domain, record);
  if (result != 1) return result;
  const auto object = ServerObjectName(host);
  if (!object) {
    sdazn_report_text("Out of memory.", nullptr);
    return 0;
  }
  result = sdazn_create_server_object(context, object->c_str());
  if (result != 1) return result;
  result = sdazn_ensure_group(context, kSwitchUserAdmins, kSwitchUserAdminsDescription, record);
  if (result != 1) return result;
  result = sdazn_ensure_group(context, kSwitchUserExcluded, kSwitchUserExcludedDescription, record);
  if (result != 1) return result;
  // Every object is finished now; a name still recorded is one that no step
  // built (written by hand, or of an object this configuration no longer makes).
  if (record.Names().empty() || record.Clear()) return 1;
  sdazn_report_text(qx::CatalogText(MSG_UNFINISHED_RECORD_NOT_CLEARED), nullptr);
  return 0;
}

int sdazn_create_objects(qxadmin_context* context, const char* host, const char* registry_type, const char* domain) {
  NoRecord none;
  return sdazn_create_objects(context, host, registry_type, domain, none);
}

int sdazn_remove_from_server_groups(qxadmin_context* context, const char* principal) {
  int result = 1;
  for (const char* group : kServerGroups) {
    unique_response response;
    if (qxadmin_group_removemember(context, group, principal, response.put()) != 1) {
      sdazn_report("qxadmin_group_removemember(%s)", group, response.get());
      result = 0;
    }
  }
  return result;
}

int sdazn_delete_server_object(qxadmin_context* context, const char* object) {
  unique_response response;
  const int result = qxadmin_protobj_delete(context, object, response.put());
  if (result != 1) sdazn_report("qxadmin_protobj_delete(%s)", object, response.get());
  return result;
}

int sdazn_remove_objects(qxadmin_context* context, const char* host, const char* registry_type) {
  const auto principal = sdazn_get_principal(host, registry_type);
  if (!principal) {
    sdazn_report_text("sdazn_get_principal() failed.", nullptr);
    return 0;
  }
  sdazn_remove_from_server_groups(context, principal->c_str());
  const auto object = ServerObjectName(host);
  if (!object) {
    sdazn_report_text("Out of memory.", nullptr);
    return 1;
  }
  sdazn_delete_server_object(context, object->c_str());
  return 1;
}
