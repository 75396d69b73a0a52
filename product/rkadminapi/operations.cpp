#include "product/rkadminapi/operations.h"

#include <optional>

namespace rkadmin::ops {
namespace {

using rkadmin::authz::Acl;
using rkadmin::authz::Group;
using rkadmin::authz::ProtectedObject;

Outcome NoGroup(const std::string& group) { return Failure(kNotFound, "The group " + group + " does not exist."); }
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
  const auto found = database.groups.find(group);
  if (found == database.groups.end()) return NoGroup(group);
  return change(found->second);
}

}  // namespace

Outcome GetGroup(const Database& database, const std::string& group, std::string& dn) {
  const auto found = database.groups.find(group);
  if (found == database.groups.end()) return NoGroup(group);
  dn = found->second.dn;
  return Success(false);
}

Outcome CreateGroup(Database& database, const std::string& group, const std::string& dn) {
  if (group.empty()) return Failure(kInvalid, "A group needs a name.");
  if (!database.groups.emplace(group, Group{dn, std::string(), {}}).second) {
    return Failure(kExists, "The group " + group + " already exists.");
  }
  return Success(true);
}

Outcome SetGroupDescription(Database& database, const std::string& group, const std::string& description) {
  return WithGroup(database, group, [&](Group& found) { return Store(found.description, description); });
}

Outcome AddMember(Database& database, const std::string& group, const std::string& principal) {
  return WithGroup(database, group, [&](Group& found) {
    if (principal.empty()) return Failure(kInvalid, "A member needs a name.");
    if (!found.members.insert(principal).second) {
      return Failure(kExists, principal + " is already a member of the group " + group + ".");
    }
    return Success(true);
  });
}

Outcome RemoveMember(Database& database, const std::string& group, const std::string& principal) {
  return WithGroup(database, group, [&](Group& found) {
    if (found.members.erase(principal) == 0) {
      return Failure(kNotFound, principal + " is not a member of the group " + group + ".");
    }
    return Success(true);
  });
}

Outcome CreateObjectSpace(Database& database, const std::string& name, int type, const std::string& description) {
  if (name.size() < 2 || name[0] != '/') return Failure(kInvalid, "An object space name begins with \"/\".");
  if (database.objects.count(name) != 0) return Failure(kExists, "The object " + name + " already exists.");
  database.objects[name] = ProtectedObject{true, type, description, std::string()};
  return Success(true);
}

Outcome CreateObject(Database& database, const std::string& name, int type, const std::string& description) {
  if (database.objects.count(name) != 0) {
    return Failure(kExists, "The protected object " + name + " already exists.");
  }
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
    if (who.empty()) return Failure(kInvalid, "An ACL entry needs a name.");
    auto& entries = kind == EntryKind::Group ? found.groups : found.users;
    const auto existing = entries.find(who);
    if (existing != entries.end() && existing->second == letters) return Success(false);
    entries[who] = letters;
    return Success(true);
  });
}

Outcome SetAclAnyOther(Database& database, const std::string& acl, const std::string& letters) {
  return WithAcl(database, acl, [&](Acl& found) { return Store(found.anyOther, std::optional<std::string>(letters)); });
}

Outcome SetAclUnauthenticated(Database& database, const std::string& acl, const std::string& letters) {
  return WithAcl(database, acl,
                 [&](Acl& found) { return Store(found.unauthenticated, std::optional<std::string>(letters)); });
}

}  // namespace rkadmin::ops
