// Where a catalog may be: the templates of NLSPATH expanded for the catalog's
// name and the messages locale, in order.
#pragma once

#include <string>
#include <vector>

namespace platform::catalog {

std::vector<std::string> CatalogCandidates(const std::string& name);

}  // namespace platform::catalog
