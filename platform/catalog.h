// Compiled message catalogs, found along the message path. Linux: files made
// by gencat, opened with catopen/catgets; the path is NLSPATH, whose
// templates may use %N (catalog name), %L (locale), %l (language),
// %t (territory), %c (codeset) and %%, with the locale taken from LC_ALL,
// LC_MESSAGES or LANG. Windows reads the same message source that gencat
// compiles on Linux ("$set 1", then "NUMBER text" lines with backslash
// escapes), found along the same path.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::catalog {

// The separator between the templates of NLSPATH: ":" on Linux, ";" on
// Windows (where ":" follows a drive letter).
char MessagePathSeparator();

// The user's interface language as a locale name ("de_DE"), asked of the
// system: Windows: GetUserDefaultUILanguage, since Windows sets none of
// LC_ALL, LC_MESSAGES and LANG; Linux: none. It chooses the catalog's
// language when those three variables are all unset or empty.
std::optional<std::string> UserInterfaceLocale();
// Tests answer for the system; an empty function restores the real query.
using UiLocaleQuery = std::function<std::optional<std::string>()>;
void SetUiLocaleQuery(UiLocaleQuery query);

enum class OpenStatus {
  Opened,
  Missing,   // no catalog file along the path
  Unusable,  // a catalog file exists but cannot be read or is corrupt
};

// An open catalog; move-only, closed on destruction.
class Catalog {
 public:
  static OpenStatus Open(const std::string& name, std::optional<Catalog>* catalog);

  Catalog(Catalog&&) noexcept;
  Catalog& operator=(Catalog&&) noexcept;
  ~Catalog();

  // The text of message `number` in set `set`, or an empty optional.
  std::optional<std::string> Message(int set, int number) const;

  struct Impl;

 private:
  // The catalog file at `path`, opened; empty optional when it cannot be read
  // or is corrupt. One per platform, behind the search that Open does.
  static std::optional<Catalog> OpenFile(const std::string& path);
  explicit Catalog(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::catalog
