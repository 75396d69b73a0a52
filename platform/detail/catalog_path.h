// Where a catalog may be: the templates of NLSPATH expanded for the catalog's
// name and the messages locale, in order.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::catalog {

std::vector<std::string> CatalogCandidates(const std::string& name);

// The system's answer behind UserInterfaceLocale (one per platform).
std::optional<std::string> QueryUserInterfaceLocale();

}  // namespace platform::catalog
