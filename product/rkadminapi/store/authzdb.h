// The sandbox's authorization database (DIR/manager/authz.db): the user
// registry it works with and the users that registry holds, groups with
// their DNs and members, ACLs with their entries, object spaces and
// protected objects with attached ACLs. The stand-in administration library
// changes it; qx-sandbox makes and lists it, and the stand-in "tlsbind.exe"
// registers the server's identity in it. Kept as text, one record a line, so
// that it reads well in a failed test.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

namespace rkadmin::authz {

// The user registry behind the management server, as the runtime's
// configuration names it.
struct Registry {
  std::string kind = "ldap";  // "ldap", "active_directory" or "merrow"
  std::string domain;         // Active Directory: the dotted domain ("corp.example")
  bool multiDomain = false;   // Active Directory: names may carry their domain
  bool operator==(const Registry& other) const {
    return kind == other.kind && domain == other.domain && multiDomain == other.multiDomain;
  }
};

struct Group {
  std::string dn;  // empty when the group has none
  std::string description;
  std::set<std::string> members;
  bool operator==(const Group& other) const {
    return dn == other.dn && description == other.description && members == other.members;
  }
};

struct Acl {
  std::string description;
  std::map<std::string, std::string> groups;  // group -> permission letters
  std::map<std::string, std::string> users;   // user -> permission letters
  std::optional<std::string> anyOther;        // anyone authenticated
  std::optional<std::string> unauthenticated;
  bool operator==(const Acl& other) const {
    return description == other.description && groups == other.groups && users == other.users &&
           anyOther == other.anyOther && unauthenticated == other.unauthenticated;
  }
};

// An object space is the root of a tree of protected objects and is a
// protected object itself.
struct ProtectedObject {
  bool objectSpace = false;
  int type = 0;
  std::string description;
  std::string acl;  // attached ACL, empty when none
  bool operator==(const ProtectedObject& other) const {
    return objectSpace == other.objectSpace && type == other.type && description == other.description &&
           acl == other.acl;
  }
};

struct Database {
  Registry registry;
  std::set<std::string> users;  // the principals the registry holds (not groups)
  std::map<std::string, Group> groups;
  std::map<std::string, Acl> acls;
  std::map<std::string, ProtectedObject> objects;
  bool operator==(const Database& other) const {
    return registry == other.registry && users == other.users && groups == other.groups && acls == other.acls &&
           objects == other.objects;
  }
};

// What a runtime installation over `registry` starts with: the
// administrator "sec_master" and the runtime's standard groups, among them
// the server groups and the template group "qxacld-servers", all in the
// registry's group container.
Database Fresh(const Registry& registry);

// Where the registry keeps groups: the DN suffix every group's DN ends with.
std::string GroupContainer(const Registry& registry);

// The name a registry entry goes by in this registry: `name` itself, or for
// a multi-domain Active Directory `name` without "@DOMAIN" when DOMAIN is the
// registry's own (with or without the final full stop of an absolute domain
// name). Empty optional when the name carries a domain the registry does not
// know.
std::optional<std::string> LocalName(const Registry& registry, const std::string& name);

// True when `user` is the name the administrator logs in with: "sec_master",
// in a multi-domain Active Directory also "sec_master@DOMAIN" with the
// registry's own domain (the deconfiguration logs in without the domain).
bool IsAdministratorLogin(const Registry& registry, const std::string& user);

// The principal a server registers as under the name `label` ("sendrald/
// host1"): Active Directory account names cannot hold "/", so there the
// registry keeps it as "sendrald-host1".
std::string ServerPrincipal(const Registry& registry, const std::string& label);

// Adds or removes a principal; a removed one also leaves every group and
// every ACL entry that names it. False when there was nothing to change.
bool AddUser(Database& database, const std::string& user);
bool RemoveUser(Database& database, const std::string& user);

std::string Serialize(const Database& database);
// Empty optional when the text is not a database.
std::optional<Database> Parse(const std::string& text);

// The database file below the sandbox folder.
std::string DatabasePath(const std::string& root);
// The stored database; empty optional when the file is missing, cannot be
// read or is damaged (qx-sandbox create writes the first one).
std::optional<Database> Load(const std::string& root);

// A readable listing, one fact a line ("group qx-admin member: sec_master"),
// sorted by kind and name, so that two listings compare line by line.
std::string Describe(const Database& database);

}  // namespace rkadmin::authz
