#include "product/rkadminapi/operations.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace rkadmin::ops {
namespace {

using rkadmin::authz::Acl;
using rkadmin::authz::Group;
using rkadmin::authz::ProtectedObject;

// The types the calls are given: an object space, a server's protected
// object.
constexpr int kObjectSpaceType = 10;
constexpr int kServerObjectType = 5;
constexpr std::string_view kPermissionLetters = "TcmdbBvagrxls";

Outcome NoGroup(const std::string& group) { return Failure(kNotFound, "The group " + group + " does not exist."); }
Outcome NoUser(const std::string& user) { return Failure(kNotFound, "The user " + user + " does not exist."); }
Outcome NoAcl(const std::string& acl) { return Failure(kNotFound, "The ACL " + acl + " does not exist."); }
Outcome NoObject(const std::string& object) {
  return Failure(kNotFound, "The protected object " + object + " does not exist.");
}

// Stores `value` in `slot`; the database changes only when it differs.
template <typename T>
Outcome Store(T& slot, const T& value) {
  const bool changed = !(slot == value);
  slot = value;
  return Success(changed);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The relative names of a DN ("cn=a,o=b" -> "cn=a", "o=b"); an escaped comma
// ("\,") stays inside its name. Empty when a name is not ATTRIBUTE=VALUE
// with a word for the attribute and a value.
std::vector<std::string> RelativeNames(const std::string& dn) {
  std::vector<std::string> names(1);
  for (std::size_t i = 0; i < dn.size(); ++i) {
    if (dn[i] == ',') {
      names.emplace_back();
    } else {
      names.back() += dn[i];
      if (dn[i] == '\\' && i + 1 < dn.size()) names.back() += dn[++i];
    }
  }
  for (const auto& name : names) {
    const auto eq = name.find('=');
    const bool word = eq != 0 && eq != std::string::npos && std::isalpha(static_cast<unsigned char>(name[0])) &&
                      std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(eq),
                                  [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
    if (!word || eq + 1 == name.size() || name[eq + 1] == ' ' || name.back() == ' ') return {};
  }
  return names;
}

// Where the registry would put the group `cn`: "cn=CN" under its group
// container.
bool IsGroupDn(const rkadmin::authz::Registry& registry, const std::string& dn, const std::string& cn) {
  const auto names = RelativeNames(dn);
  if (names.empty() || !EqualsIgnoringCase(names[0], "cn=" + cn)) return false;
  const auto container = RelativeNames(rkadmin::authz::GroupContainer(registry));
  return names.size() == container.size() + 1 &&
         std::equal(container.begin(), container.end(), names.begin() + 1,
                    [](const std::string& a, const std::string& b) { return EqualsIgnoringCase(a, b); });
}

std::optional<Outcome> CheckLetters(const std::string& letters) {
  for (std::size_t i = 0; i < letters.size(); ++i) {
    if (kPermissionLetters.find(letters[i]) == std::string_view::npos ||
        letters.find(letters[i], i + 1) != std::string::npos) {
      return Failure(kInvalid, "\"" + letters + "\" is not a set of permissions.");
    }
  }
  return std::nullopt;
}

// The name the database keeps a group or user under, also when it is named
// with the registry's domain; empty optional when there is none.
std::optional<std::string> FindGroup(const Database& database, const std::string& group) {
  const auto local = rkadmin::authz::LocalName(database.registry, group);
  if (!local || database.groups.count(*local) == 0) return std::nullopt;
  return local;
}

std::optional<std::string> FindUser(const Database& database, const std::string& user) {
  const auto local = rkadmin::authz::LocalName(database.registry, user);
  if (!local || database.users.count(*local) == 0) return std::nullopt;
  return local;
}

bool IsUnderObjectSpace(const Database& database, const std::string& name) {
  for (const auto& [space, object] : database.objects) {
    if (object.objectSpace && name.size() > space.size() + 1 && name.compare(0, space.size(), space) == 0 &&
        name[space.size()] == '/') {
      return true;
    }
  }
  return false;
}

template <typename Change>
Outcome WithAcl(Database& database, const std::string& acl, Change change) {
  const auto found = database.acls.find(acl);
  if (found == database.acls.end()) return NoAcl(acl);
  return change(found->second);
}

template <typename Change>
Outcome WithGroup(Database& database, const std::string& group, Change change) {
  const auto found = FindGroup(database, group);
  if (!found) return NoGroup(group);
  return change(database.groups.at(*found));
}

}  // namespace

Outcome GetGroup(const Database& database, const std::string& group, std::string& dn) {
  const auto found = FindGroup(database, group);
  if (!found) return NoGroup(group);
  dn = database.groups.at(*found).dn;
  return Success(false);
}

Outcome CreateGroup(Database& database, const std::string& group, const std::string& dn, const std::string& cn) {
  if (group.empty() || group.find('@') != std::string::npos)
    return Failure(kInvalid, "\"" + group + "\" is not a group name.");
  if (database.groups.count(group) != 0) return Failure(kExists, "The group " + group + " already exists.");
  if (cn != group || !IsGroupDn(database.registry, dn, cn)) {
    return Failure(kInvalid, "\"" + dn + "\" is not a DN for the group " + group + " in " +
                                 rkadmin::authz::GroupContainer(database.registry) + ".");
  }
  for (const auto& [name, other] : database.groups) {
    if (EqualsIgnoringCase(other.dn, dn))
      return Failure(kExists, "The DN " + dn + " is taken by the group " + name + ".");
  }
  database.groups.emplace(group, Group{dn, std::string(), {}});
  return Success(true);
}

Outcome SetGroupDescription(Database& database, const std::string& group, const std::string& description) {
  return WithGroup(database, group, [&](Group& found) { return Store(found.description, description); });
}

Outcome AddMember(Database& database, const std::string& group, const std::string& principal) {
  return WithGroup(database, group, [&](Group& found) {
    const auto user = FindUser(database, principal);
    if (!user) return NoUser(principal);
    if (!found.members.insert(*user).second) {
      return Failure(kExists, principal + " is already a member of the group " + group + ".");
    }
    return Success(true);
  });
}

Outcome RemoveMember(Database& database, const std::string& group, const std::string& principal) {
  return WithGroup(database, group, [&](Group& found) {
    const auto user = rkadmin::authz::LocalName(database.registry, principal);
    if (!user || found.members.erase(*user) == 0) {
      return Failure(kNotFound, principal + " is not a member of the group " + group + ".");
    }
    return Success(true);
  });
}

Outcome CreateObjectSpace(Database& database, const std::string& name, int type, const std::string& description) {
  if (name.size() < 2 || name[0] != '/') return Failure(kInvalid, "An object space name begins with \"/\".");
  if (type != kObjectSpaceType) return Failure(kInvalid, std::to_string(type) + " is not an object space type.");
  if (database.objects.count(name) != 0) return Failure(kExists, "The object " + name + " already exists.");
  database.objects[name] = ProtectedObject{true, type, description, std::string()};
  return Success(true);
}

Outcome CreateObject(Database& database, const std::string& name, int type, const std::string& description) {
  if (database.objects.count(name) != 0) {
    return Failure(kExists, "The protected object " + name + " already exists.");
  }
  if (type != kServerObjectType) return Failure(kInvalid, std::to_string(type) + " is not a protected object type.");
  if (!IsUnderObjectSpace(database, name)) return Failure(kNotFound, "No object space holds " + name + ".");
  database.objects[name] = ProtectedObject{false, type, description, std::string()};
  return Success(true);
}

Outcome AttachAcl(Database& database, const std::string& object, const std::string& acl) {
  const auto found = database.objects.find(object);
  if (found == database.objects.end()) return NoObject(object);
  if (database.acls.count(acl) == 0) return NoAcl(acl);
  return Store(found->second.acl, acl);
}

Outcome DeleteObject(Database& database, const std::string& object) {
  const auto found = database.objects.find(object);
  if (found == database.objects.end()) return NoObject(object);
  if (found->second.objectSpace) return Failure(kInvalid, object + " is an object space.");
  database.objects.erase(found);
  return Success(true);
}

Outcome CreateAcl(Database& database, const std::string& acl) {
  if (acl.empty()) return Failure(kInvalid, "An ACL needs a name.");
  if (!database.acls.emplace(acl, Acl{}).second) return Failure(kExists, "The ACL " + acl + " already exists.");
  return Success(true);
}

Outcome SetAclDescription(Database& database, const std::string& acl, const std::string& description) {
  return WithAcl(database, acl, [&](Acl& found) { return Store(found.description, description); });
}

Outcome SetAclEntry(Database& database, const std::string& acl, EntryKind kind, const std::string& who,
                    const std::string& letters) {
  return WithAcl(database, acl, [&](Acl& found) {
    if (const auto bad = CheckLetters(letters)) return *bad;
    if (kind == EntryKind::Group && !FindGroup(database, who)) return NoGroup(who);
    if (kind == EntryKind::User && !FindUser(database, who)) return NoUser(who);
    auto& entries = kind == EntryKind::Group ? found.groups : found.users;
    const auto existing = entries.find(who);
    if (existing != entries.end() && existing->second == letters) return Success(false);
    entries[who] = letters;
    return Success(true);
  });
}

Outcome SetAclAnyOther(Database& database, const std::string& acl, const std::string& letters) {
  return WithAcl(database, acl, [&](Acl& found) {
    if (const auto bad = CheckLetters(letters)) return *bad;
    return Store(found.anyOther, std::optional<std::string>(letters));
  });
}

Outcome SetAclUnauthenticated(Database& database, const std::string& acl, const std::string& letters) {
  return WithAcl(database, acl, [&](Acl& found) {
    if (const auto bad = CheckLetters(letters)) return *bad;
    return Store(found.unauthenticated, std::optional<std::string>(letters));
  });
}

}  // namespace rkadmin::ops
