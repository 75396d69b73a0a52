// The administration calls as changes of the authorization database. Each
// gives Success or a Failure with its reason; a name that is already taken
// fails with kExists, one that is missing with kNotFound.
#pragma once

#include <string>

#include "product/rkadminapi/backend.h"

namespace rkadmin::ops {

using rkadmin::authz::Database;

// Copies the group's DN out when it exists.
Outcome GetGroup(const Database& database, const std::string& group, std::string& dn);
Outcome CreateGroup(Database& database, const std::string& group, const std::string& dn);
Outcome SetGroupDescription(Database& database, const std::string& group, const std::string& description);
Outcome AddMember(Database& database, const std::string& group, const std::string& principal);
Outcome RemoveMember(Database& database, const std::string& group, const std::string& principal);

// Object spaces are absolute names ("/Sendral"); a protected object lies
// below one of them.
Outcome CreateObjectSpace(Database& database, const std::string& name, int type, const std::string& description);
Outcome CreateObject(Database& database, const std::string& name, int type, const std::string& description);
Outcome AttachAcl(Database& database, const std::string& object, const std::string& acl);
// Deletes a protected object; an object space is not deleted this way.
Outcome DeleteObject(Database& database, const std::string& object);

Outcome CreateAcl(Database& database, const std::string& acl);
Outcome SetAclDescription(Database& database, const std::string& acl, const std::string& description);
enum class EntryKind { Group, User };
Outcome SetAclEntry(Database& database, const std::string& acl, EntryKind kind, const std::string& who,
                    const std::string& letters);
Outcome SetAclAnyOther(Database& database, const std::string& acl, const std::string& letters);
Outcome SetAclUnauthenticated(Database& database, const std::string& acl, const std::string& letters);

}  // namespace rkadmin::ops
