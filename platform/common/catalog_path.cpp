/*
 * Turns a catalog name into the file paths to try, one for each non-empty NLSPATH template and in
 * the same order. The locale comes from the environment or, failing that, from a replaceable
 * query, and is split into its parts before a template is filled in. That query lives in one
 * function-local static, so a replacement holds for the whole process until the next one.
 */
#include "platform/common/catalog_path.h"

#include "platform/catalog.h"
#include "platform/env.h"
#include "platform/native/catalog_native.h"

namespace platform::catalog {

namespace {

std::string EnvironmentValue(const char* name) { return env::Get(name).value_or(std::string()); }

UiLocaleQuery& Query() {
  static UiLocaleQuery query = QueryUserInterfaceLocale;
  return query;
}

// The locale that chooses the catalog's language, as catopen takes it; the
// user's interface language where no variable names one.
std::string MessagesLocale() {
  // The first non-empty variable wins: an empty LC_ALL with LANG=de_DE gives de_DE.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string value = EnvironmentValue(name);
    if (!value.empty()) return value;
  }
  return UserInterfaceLocale().value_or("C");
}

// language[_territory][.codeset][@modifier]
struct LocaleParts {
  std::string language, territory, codeset;
};

LocaleParts SplitLocale(const std::string& locale) {
  // The modifier is cut off first, then the codeset, then the territory: de_DE.UTF-8@euro gives
  // de, DE and UTF-8. A missing part stays empty.
  const std::string base = locale.substr(0, locale.find('@'));
  const size_t dot = base.find('.');
  const std::string head = base.substr(0, dot);
  const size_t underscore = head.find('_');
  LocaleParts parts;
  parts.language = head.substr(0, underscore);
  if (underscore != std::string::npos) parts.territory = head.substr(underscore + 1);
  if (dot != std::string::npos) parts.codeset = base.substr(dot + 1);
  return parts;
}

std::string ExpandTemplate(const std::string& pattern, const std::string& name, const std::string& locale) {
  const LocaleParts parts = SplitLocale(locale);
  std::string path;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A % that ends the template has no letter after it and is kept as text.
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      path += pattern[i];
      continue;
    }
    switch (pattern[++i]) {
      case 'N':
        path += name;
        break;
      case 'L':
        path += locale;
        break;
      case 'l':
        path += parts.language;
        break;
      case 't':
        path += parts.territory;
        break;
      case 'c':
        path += parts.codeset;
        break;
      case '%':
        path += '%';
        break;
      default:
        // An unknown letter keeps its percent sign, so %x stays %x.
        path += '%';
        path += pattern[i];
        break;
    }
  }
  return path;
}

}  // namespace

std::optional<std::string> UserInterfaceLocale() { return Query()(); }

void SetUiLocaleQuery(UiLocaleQuery query) {
  Query() = query ? std::move(query) : UiLocaleQuery(QueryUserInterfaceLocale);
}

std::vector<std::string> CatalogCandidates(const std::string& name) {
  // A name with a separator in it is already a path, and NLSPATH is not consulted.
  if (name.find_first_of("/\\") != std::string::npos) return {name};
  const char separator = MessagePathSeparator();
  const std::string locale = MessagesLocale();
  std::vector<std::string> paths;
  const std::string nlspath = EnvironmentValue("NLSPATH");
  size_t start = 0;
  while (start <= nlspath.size() && !nlspath.empty()) {
    const size_t colon = nlspath.find(separator, start);
    const std::string pattern = nlspath.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    // Empty templates, as between the separators of a doubled one, add no path.
    if (!pattern.empty()) paths.push_back(ExpandTemplate(pattern, name, locale));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return paths;
}

}  // namespace platform::catalog
