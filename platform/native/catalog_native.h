// What platform::catalog asks of the system besides opening a catalog file
// (Catalog::OpenFile): whether something is at a path, and the user's
// interface language.
#pragma once

#include <optional>
#include <string>

namespace platform::catalog {

// The system's answer behind UserInterfaceLocale.
std::optional<std::string> QueryUserInterfaceLocale();

}  // namespace platform::catalog

namespace platform::catalog::detail {

bool CatalogFileExists(const std::string& path);

}  // namespace platform::catalog::detail
