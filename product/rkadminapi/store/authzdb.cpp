#include "product/rkadminapi/store/authzdb.h"

#include <cstdlib>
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

void DescribeGroups(const Database& database, std::ostringstream& out) {
  for (const auto& [name, group] : database.groups) {
    out << "group " << name << "\n";
    if (!group.dn.empty()) out << "  dn: " << group.dn << "\n";
    if (!group.description.empty()) out << "  description: " << group.description << "\n";
    for (const auto& member : group.members) out << "  member: " << member << "\n";
  }
}

void DescribeAcls(const Database& database, std::ostringstream& out) {
  for (const auto& [name, acl] : database.acls) {
    out << "acl " << name << "\n";
    if (!acl.description.empty()) out << "  description: " << acl.description << "\n";
    for (const auto& [who, letters] : acl.groups) out << "  group " << who << ": " << letters << "\n";
    for (const auto& [who, letters] : acl.users) out << "  user " << who << ": " << letters << "\n";
    if (acl.anyOther) out << "  any-other: " << *acl.anyOther << "\n";
    if (acl.unauthenticated) out << "  unauthenticated: " << *acl.unauthenticated << "\n";
  }
}

void DescribeObjects(const Database& database, std::ostringstream& out) {
  for (const auto& [name, object] : database.objects) {
    out << (object.objectSpace ? "objectspace " : "object ") << name << "\n";
    out << "  type: " << object.type << "\n";
    if (!object.description.empty()) out << "  description: " << object.description << "\n";
    if (!object.acl.empty()) out << "  acl: " << object.acl << "\n";
  }
}

}  // namespace

Database Fresh() {
  const auto group = [](const std::string& name, const std::string& description, std::set<std::string> members = {}) {
    return std::make_pair(
        name, Group{"cn=" + name + ",cn=SecurityGroups,secAuthority=Default", description, std::move(members)});
  };
  Database database;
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
  SerializeGroups(database, out);
  SerializeAcls(database, out);
  SerializeObjects(database, out);
  return out;
}

std::optional<Database> Parse(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kHeader) return std::nullopt;
  Database database;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    const auto fields = SplitRecord(line);
    if (!fields || fields->size() < 2 || !ApplyRecord(*fields, database)) return std::nullopt;
  }
  return database;
}

std::string DatabasePath(const std::string& root) { return root + "/manager/authz.db"; }

std::optional<Database> Load(const std::string& root) {
  const std::string path = DatabasePath(root);
  if (!platform::files::IsRegularFile(path)) return Fresh();
  const auto content = platform::files::ReadAll(path);
  if (!content) return std::nullopt;
  return Parse(*content);
}

std::string Describe(const Database& database) {
  std::ostringstream out;
  DescribeGroups(database, out);
  DescribeAcls(database, out);
  DescribeObjects(database, out);
  return out.str();
}

}  // namespace rkadmin::authz
