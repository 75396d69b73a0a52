// Catalogs on Windows: the message source itself, read whole when opened.
#include "platform/catalog.h"

#include <windows.h>

#include "platform/common/message_source.h"
#include "platform/files.h"
#include "platform/native/catalog_native.h"
#include "platform/win32/text.h"

namespace platform::catalog {

// Reads a message source into a table once, in OpenFile, and answers each Message call from that
// table without touching the file again. A source that cannot be read or parsed gives no Catalog
// at all. QueryUserInterfaceLocale stands apart and reads only system settings.
struct Catalog::Impl {
  MessageTable messages;
};

char MessagePathSeparator() { return ';'; }

// "de-DE" as Windows names the user's interface language, given as "de_DE".
std::optional<std::string> QueryUserInterfaceLocale() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const LCID lcid = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  // A result of 0 means Windows has no name for this identifier, so the caller gets no locale
  // rather than an empty one.
  if (LCIDToLocaleName(lcid, name, LOCALE_NAME_MAX_LENGTH, 0) == 0) return std::nullopt;
  std::optional<std::string> locale = win32::Narrow(name);
  if (!locale || locale->empty()) return std::nullopt;
  for (char& c : *locale) {
    // Every hyphen changes, not just the first: "sr-Latn-RS" becomes "sr_Latn_RS".
    if (c == '-') c = '_';
  }
  return locale;
}

namespace detail {

bool CatalogFileExists(const std::string& path) { return files::IsRegularFile(path) || files::IsDirectory(path); }

}  // namespace detail

// The message source itself, read whole.
std::optional<Catalog> Catalog::OpenFile(const std::string& path) {
  const std::optional<std::string> source = files::ReadAll(path);
  if (!source) return std::nullopt;
  std::optional<MessageTable> messages = ParseMessageSource(*source);
  if (!messages) return std::nullopt;
  return Catalog(std::make_unique<Impl>(Impl{std::move(*messages)}));
}

Catalog::Catalog(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is complete, because unique_ptr must be able to delete it. A
// moved-from Catalog holds no table, so Message must not be called on it.
Catalog::Catalog(Catalog&&) noexcept = default;
Catalog& Catalog::operator=(Catalog&&) noexcept = default;
Catalog::~Catalog() = default;

std::optional<std::string> Catalog::Message(int set, int number) const {
  const auto found = impl_->messages.find({set, number});
  if (found == impl_->messages.end()) return std::nullopt;
  return found->second;
}

}  // namespace platform::catalog
