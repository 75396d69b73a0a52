#include "platform/catalog.h"

#include "platform/common/catalog_path.h"
#include "platform/native/catalog_native.h"

namespace platform::catalog {

// The first catalog file along the path decides: the search is ours, so that
// a file that is there but broken is told apart from no file at all.
OpenStatus Catalog::Open(const std::string& name, std::optional<Catalog>* catalog) {
  for (const std::string& path : CatalogCandidates(name)) {
    if (!detail::CatalogFileExists(path)) continue;
    std::optional<Catalog> opened = OpenFile(path);
    if (!opened) return OpenStatus::Unusable;
    *catalog = std::move(opened);
    return OpenStatus::Opened;
  }
  return OpenStatus::Missing;
}

}  // namespace platform::catalog
