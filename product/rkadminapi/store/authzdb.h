// The sandbox's authorization database (DIR/manager/authz.db): groups with
// their DNs and members, ACLs with their entries, object spaces and
// protected objects with attached ACLs. The stand-in administration library
// changes it; qx-sandbox lists it. Kept as text, one record a line, so that
// it reads well in a failed test.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

namespace rkadmin::authz {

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
  std::map<std::string, Group> groups;
  std::map<std::string, Acl> acls;
  std::map<std::string, ProtectedObject> objects;
  bool operator==(const Database& other) const {
    return groups == other.groups && acls == other.acls && objects == other.objects;
  }
};

// What a product installation starts with: its standard groups, among them
// the server groups and the template group "qxacld-servers".
Database Fresh();

std::string Serialize(const Database& database);
// Empty optional when the text is not a database.
std::optional<Database> Parse(const std::string& text);

// The database file below the sandbox folder.
std::string DatabasePath(const std::string& root);
// The stored database, a fresh one when there is no file yet; empty optional
// when the file cannot be read or is damaged.
std::optional<Database> Load(const std::string& root);

// A readable listing, sorted by kind and name, for people and tests.
std::string Describe(const Database& database);

}  // namespace rkadmin::authz
