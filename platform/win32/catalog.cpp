// Catalogs on Windows: the message source itself, read whole when opened.
#include "platform/catalog.h"

#include <windows.h>

#include <cctype>
#include <map>

#include "platform/detail/catalog_path.h"
#include "platform/files.h"
#include "platform/win32/text.h"

namespace platform::catalog {

struct Catalog::Impl {
  std::map<std::pair<int, int>, std::string> messages;
};

namespace {

// Replaces the escapes of a message line; false on an unknown one.
bool Unescape(const std::string& raw, std::string* text) {
  static const std::map<char, char> kEscapes = {{'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'v', '\v'},
                                                {'b', '\b'}, {'f', '\f'}, {'\\', '\\'}};
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      *text += raw[i];
      continue;
    }
    if (++i == raw.size()) return false;
    const auto found = kEscapes.find(raw[i]);
    if (found == kEscapes.end()) return false;
    *text += found->second;
  }
  return true;
}

// Lines joined where one ends with an unescaped backslash.
std::vector<std::string> LogicalLines(const std::string& source) {
  std::vector<std::string> lines;
  std::string pending;
  size_t start = 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    std::string line = source.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t backslashes = 0;
    while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 1) {
      pending += line.substr(0, line.size() - 1);
      continue;
    }
    lines.push_back(pending + line);
    pending.clear();
  }
  if (!pending.empty()) lines.push_back(pending);
  return lines;
}

bool ParseMessageLine(const std::string& line, int set, Catalog::Impl* impl) {
  size_t i = 0;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
  if (i == 0 || i > 9) return false;
  const int number = std::stoi(line.substr(0, i));
  std::string text;
  if (i < line.size()) {
    if (line[i] != ' ' && line[i] != '\t') return false;
    if (!Unescape(line.substr(i + 1), &text)) return false;
  }
  impl->messages[{set, number}] = text;
  return true;
}

bool ParseSource(const std::string& source, Catalog::Impl* impl) {
  int set = 1;
  for (const std::string& line : LogicalLines(source)) {
    if (line.empty() || (line[0] == '$' && line.rfind("$set", 0) != 0)) continue;  // comments and $quote
    if (line.rfind("$set", 0) == 0) {
      const std::string number = line.substr(4);
      if (number.find_first_not_of(" \t0123456789") != std::string::npos) return false;
      set = std::atoi(number.c_str());
      continue;
    }
    if (!ParseMessageLine(line, set, impl)) return false;
  }
  return true;
}

}  // namespace

char MessagePathSeparator() { return ';'; }

// "de-DE" as Windows names the user's interface language, given as "de_DE".
std::optional<std::string> QueryUserInterfaceLocale() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const LCID lcid = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  if (LCIDToLocaleName(lcid, name, LOCALE_NAME_MAX_LENGTH, 0) == 0) return std::nullopt;
  std::optional<std::string> locale = win32::Narrow(name);
  if (!locale || locale->empty()) return std::nullopt;
  for (char& c : *locale) {
    if (c == '-') c = '_';
  }
  return locale;
}

OpenStatus Catalog::Open(const std::string& name, std::optional<Catalog>* catalog) {
  for (const std::string& path : CatalogCandidates(name)) {
    if (!files::IsRegularFile(path) && !files::IsDirectory(path)) continue;
    const std::optional<std::string> source = files::ReadAll(path);
    auto impl = std::make_unique<Impl>();
    if (!source || !ParseSource(*source, impl.get())) return OpenStatus::Unusable;
    catalog->emplace(Catalog(std::move(impl)));
    return OpenStatus::Opened;
  }
  return OpenStatus::Missing;
}

Catalog::Catalog(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Catalog::Catalog(Catalog&&) noexcept = default;
Catalog& Catalog::operator=(Catalog&&) noexcept = default;
Catalog::~Catalog() = default;

std::optional<std::string> Catalog::Message(int set, int number) const {
  const auto found = impl_->messages.find({set, number});
  if (found == impl_->messages.end()) return std::nullopt;
  return found->second;
}

}  // namespace platform::catalog
