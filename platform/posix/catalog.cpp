#include "platform/catalog.h"

#include <nl_types.h>
#include <sys/stat.h>

#include "platform/detail/catalog_path.h"

namespace platform::catalog {

char MessagePathSeparator() { return ':'; }

// The locale variables alone choose the language on Linux.
std::optional<std::string> QueryUserInterfaceLocale() { return std::nullopt; }

struct Catalog::Impl {
  nl_catd handle;
  ~Impl() { catclose(handle); }
};

namespace {

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

// The first catalog file along the path decides: the search is ours, so that
// a file that is there but broken is told apart from no file at all.
OpenStatus Catalog::Open(const std::string& name, std::optional<Catalog>* catalog) {
  for (const std::string& path : CatalogCandidates(name)) {
    if (!Exists(path)) continue;
    const nl_catd handle = catopen(path.c_str(), 0);
    if (handle == reinterpret_cast<nl_catd>(-1)) return OpenStatus::Unusable;
    catalog->emplace(Catalog(std::unique_ptr<Impl>(new Impl{handle})));
    return OpenStatus::Opened;
  }
  return OpenStatus::Missing;
}

Catalog::Catalog(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Catalog::Catalog(Catalog&&) noexcept = default;
Catalog& Catalog::operator=(Catalog&&) noexcept = default;
Catalog::~Catalog() = default;

std::optional<std::string> Catalog::Message(int set, int number) const {
  // A sentinel that no catalog text can be tells "absent" from a real text.
  static const char kAbsent[] = "\x01";
  const char* text = catgets(impl_->handle, set, number, kAbsent);
  if (text == nullptr || text == kAbsent) return std::nullopt;
  return std::string(text);
}

}  // namespace platform::catalog
