// What platform::catalog asks of the system besides opening a catalog file
// (Catalog::OpenFile): whether something is at a path.
#pragma once

#include <string>

namespace platform::catalog::detail {

bool CatalogFileExists(const std::string& path);

}  // namespace platform::catalog::detail
