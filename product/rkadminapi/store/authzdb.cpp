#include "product/rkadminapi/store/authzdb.h"

#include <cstdlib>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/files.h"

namespace rkadmin::authz {
namespace {

constexpr const char* kHeader = "qx-authz-db 1";

using Fields = std::vector<std::string>;

std::string Escape(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::optional<std::string> Unescape(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      plain += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\':
        plain += '\\';
        break;
      case 't':
        plain += '\t';
        break;
      case 'n':
        plain += '\n';
        break;
      case 'r':
        plain += '\r';
        break;
      default:
        return std::nullopt;
    }
  }
  return plain;
}

std::string Record(const Fields& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i != 0) line += '\t';
    line += Escape(fields[i]);
  }
  return line + "\n";
}

std::optional<Fields> SplitRecord(const std::string& line) {
  Fields fields;
  std::size_t start = 0;
  while (true) {
    const auto tab = line.find('\t', start);
    const auto field = Unescape(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (!field) return std::nullopt;
    fields.push_back(*field);
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

std::optional<int> ParseType(const std::string& text) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::atoi(text.c_str());
}

constexpr const char* kMultiDomain = "multi-domain";
constexpr const char* kSingleDomain = "single-domain";
constexpr const char* kAdministrator = "sec_master";

void SerializeDirectory(const Database& database, std::string& out) {
  const Registry& registry = database.registry;
  out += Record({"registry", registry.kind, registry.domain, registry.multiDomain ? kMultiDomain : kSingleDomain});
  for (const auto& user : database.users) out += Record({"user", user});
}

bool IsRegistryKind(const std::string& kind) {
  return kind == "ldap" || kind == "active_directory" || kind == "merrow";
}

void SerializeGroups(const Database& database, std::string& out) {
  for (const auto& [name, group] : database.groups) out += Record({"group", name, group.dn, group.description});
  for (const auto& [name, group] : database.groups) {
    for (const auto& member : group.members) out += Record({"member", name, member});
  }
}

void SerializeAcls(const Database& database, std::string& out) {
  for (const auto& [name, acl] : database.acls) {
    out += Record({"acl", name, acl.description});
    for (const auto& [who, letters] : acl.groups) out += Record({"acl-group", name, who, letters});
    for (const auto& [who, letters] : acl.users) out += Record({"acl-user", name, who, letters});
    if (acl.anyOther) out += Record({"acl-any-other", name, *acl.anyOther});
    if (acl.unauthenticated) out += Record({"acl-unauth", name, *acl.unauthenticated});
  }
}

void SerializeObjects(const Database& database, std::string& out) {
  for (const auto& [name, object] : database.objects) {
    out += Record({object.objectSpace ? "objectspace" : "object", name, std::to_string(object.type), object.description,
                   object.acl});
  }
}

// Applies one record to the database; false when it is not a valid record.
bool ApplyRecord(const Fields& f, Database& database) {
  const std::string& kind = f[0];
  if (kind == "user" && f.size() == 2) return database.users.insert(f[1]).second;
  if (kind == "group" && f.size() == 4) {
    return database.groups.emplace(f[1], Group{f[2], f[3], {}}).second;
  }
  if (kind == "member" && f.size() == 3) {
    const auto group = database.groups.find(f[1]);
    return group != database.groups.end() && group->second.members.insert(f[2]).second;
  }
  if (kind == "acl" && f.size() == 3) return database.acls.emplace(f[1], Acl{f[2], {}, {}, {}, {}}).second;
  if (kind.rfind("acl-", 0) == 0) {
    const auto acl = database.acls.find(f[1]);
    if (acl == database.acls.end()) return false;
    if (kind == "acl-group" && f.size() == 4) return acl->second.groups.emplace(f[2], f[3]).second;
    if (kind == "acl-user" && f.size() == 4) return acl->second.users.emplace(f[2], f[3]).second;
    if (kind == "acl-any-other" && f.size() == 3) return (acl->second.anyOther = f[2]).has_value();
    if (kind == "acl-unauth" && f.size() == 3) return (acl->second.unauthenticated = f[2]).has_value();
    return false;
  }
  if ((kind == "objectspace" || kind == "object") && f.size() == 5) {
    const auto type = ParseType(f[2]);
    return type && database.objects.emplace(f[1], ProtectedObject{kind == "objectspace", *type, f[3], f[4]}).second;
  }
  return false;
}

// Each fact a line of its own, led by what it belongs to.
void DescribeDirectory(const Database& database, std::ostringstream& out) {
  const Registry& registry = database.registry;
  out << "registry: " << registry.kind << "\n";
  if (!registry.domain.empty()) {
    out << "registry domain: " << registry.domain << (registry.multiDomain ? " (multi-domain)" : "") << "\n";
  }
  for (const auto& user : database.users) out << "user: " << user << "\n";
}

void DescribeGroups(const Database& database, std::ostringstream& out) {
  for (const auto& [name, group] : database.groups) {
    const std::string lead = "group " + name;
    out << "group: " << name << "\n";
    if (!group.dn.empty()) out << lead << " dn: " << group.dn << "\n";
    if (!group.description.empty()) out << lead << " description: " << group.description << "\n";
    for (const auto& member : group.members) out << lead << " member: " << member << "\n";
  }
}

void DescribeAcls(const Database& database, std::ostringstream& out) {
  for (const auto& [name, acl] : database.acls) {
    const std::string lead = "acl " + name;
    out << "acl: " << name << "\n";
    if (!acl.description.empty()) out << lead << " description: " << acl.description << "\n";
    for (const auto& [who, letters] : acl.groups) out << lead << " group " << who << ": " << letters << "\n";
    for (const auto& [who, letters] : acl.users) out << lead << " user " << who << ": " << letters << "\n";
    if (acl.anyOther) out << lead << " any-other: " << *acl.anyOther << "\n";
    if (acl.unauthenticated) out << lead << " unauthenticated: " << *acl.unauthenticated << "\n";
  }
}

void DescribeObjects(const Database& database, std::ostringstream& out) {
  for (const auto& [name, object] : database.objects) {
    const std::string kind = object.objectSpace ? "objectspace" : "object";
    const std::string lead = kind + " " + name;
    out << kind << ": " << name << "\n";
    out << lead << " type: " << object.type << "\n";
    if (!object.description.empty()) out << lead << " description: " << object.description << "\n";
    if (!object.acl.empty()) out << lead << " acl: " << object.acl << "\n";
  }
}

}  // namespace

std::string GroupContainer(const Registry& registry) {
  if (registry.kind != "active_directory") return "cn=SecurityGroups,secAuthority=Default";
  std::string container = "cn=Users";
  std::size_t start = 0;
  while (start <= registry.domain.size()) {
    const auto dot = registry.domain.find('.', start);
    const auto label = registry.domain.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (!label.empty()) container += ",dc=" + label;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return container;
}

std::optional<std::string> LocalName(const Registry& registry, const std::string& name) {
  const auto at = name.find('@');
  if (at == std::string::npos) return name;
  const std::string domain = name.substr(at + 1);
  const bool ownDomain = domain == registry.domain || domain == registry.domain + ".";
  if (registry.kind != "active_directory" || !registry.multiDomain || !ownDomain || at == 0) return std::nullopt;
  return name.substr(0, at);
}

bool IsAdministratorLogin(const Registry& registry, const std::string& user) {
  return LocalName(registry, user) == std::string(kAdministrator);
}

std::string ServerPrincipal(const Registry& registry, const std::string& label) {
  std::string principal = label;
  if (registry.kind == "active_directory") {
    for (char& c : principal) {
      if (c == '/') c = '-';
    }
  }
  return principal;
}

bool AddUser(Database& database, const std::string& user) {
  return !user.empty() && database.users.insert(user).second;
}

bool RemoveUser(Database& database, const std::string& user) {
  if (database.users.erase(user) == 0) return false;
  for (auto& [name, group] : database.groups) group.members.erase(user);
  for (auto& [name, acl] : database.acls) {
    for (auto entry = acl.users.begin(); entry != acl.users.end();) {
      entry = LocalName(database.registry, entry->first) == user ? acl.users.erase(entry) : std::next(entry);
    }
  }
  return true;
}

Database Fresh(const Registry& registry) {
  const std::string container = GroupContainer(registry);
  const auto group = [&container](const std::string& name, const std::string& description,
                                  std::set<std::string> members = {}) {
    return std::make_pair(name, Group{"cn=" + name + "," + container, description, std::move(members)});
  };
  Database database;
  database.registry = registry;
  database.users = {kAdministrator};
  database.groups = {
      group("securitygroup", "Security administrators", {"sec_master"}),
      group("qx-admin", "Administrators of the access-management servers", {"sec_master"}),
      group("sendral-servers", "Sendral servers"),
      group("wardend-servers", "Wardend servers"),
      // New server groups take their DN from this one.
      group("qxacld-servers", "Authorization servers"),
  };
  return database;
}

std::string Serialize(const Database& database) {
  std::string out = std::string(kHeader) + "\n";
  SerializeDirectory(database, out);
  SerializeGroups(database, out);
  SerializeAcls(database, out);
  SerializeObjects(database, out);
  return out;
}

std::optional<Database> Parse(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kHeader) return std::nullopt;
  // The registry comes first: every other record is read in its terms.
  if (!std::getline(lines, line)) return std::nullopt;
  const auto registry = SplitRecord(line);
  if (!registry || registry->size() != 4 || (*registry)[0] != "registry" || !IsRegistryKind((*registry)[1]) ||
      ((*registry)[3] != kMultiDomain && (*registry)[3] != kSingleDomain)) {
    return std::nullopt;
  }
  Database database;
  database.registry = Registry{(*registry)[1], (*registry)[2], (*registry)[3] == kMultiDomain};
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    const auto fields = SplitRecord(line);
    if (!fields || fields->size() < 2 || !ApplyRecord(*fields, database)) return std::nullopt;
  }
  return database;
}

std::string DatabasePath(const std::string& root) { return root + "/manager/authz.db"; }

std::optional<Database> Load(const std::string& root) {
  const auto content = platform::files::ReadAll(DatabasePath(root));
  if (!content) return std::nullopt;
  return Parse(*content);
}

std::string Describe(const Database& database) {
  std::ostringstream out;
  DescribeDirectory(database, out);
  DescribeGroups(database, out);
  DescribeAcls(database, out);
  DescribeObjects(database, out);
  return out.str();
}

}  // namespace rkadmin::authz
