#include "platform/catalog.h"

#include <fcntl.h>
#include <nl_types.h>
#include <sys/stat.h>

#include "platform/native/catalog_native.h"
#include "platform/posix/fileio.h"
#include "platform/unique_resource.h"

namespace platform::catalog {

char MessagePathSeparator() { return ':'; }

// The locale variables alone choose the language on Linux.
std::optional<std::string> QueryUserInterfaceLocale() { return std::nullopt; }

namespace {

struct CatalogTraits {
  using Type = nl_catd;
  static Type Invalid() noexcept { return reinterpret_cast<nl_catd>(-1); }
  static bool IsValid(Type handle) noexcept { return handle != Invalid(); }
  static void Close(Type handle) noexcept { catclose(handle); }
};

}  // namespace

struct Catalog::Impl {
  UniqueResource<CatalogTraits> handle;
};

namespace detail {

bool CatalogFileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace detail

// The file is first opened without waiting and checked to be a regular file
// (a FIFO at its name would block catopen forever); catopen then reads that
// same open file through its descriptor's name, not the path again.
std::optional<Catalog> Catalog::OpenFile(const std::string& path) {
  int error = 0;
  const posix::unique_fd file = posix::OpenRegularFile(path, O_RDONLY, &error);
  if (!file) return std::nullopt;
  auto impl = std::make_unique<Impl>();
  impl->handle.reset(catopen(("/proc/self/fd/" + std::to_string(file.get())).c_str(), 0));
  if (!impl->handle) return std::nullopt;
  return Catalog(std::move(impl));
}

Catalog::Catalog(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Catalog::Catalog(Catalog&&) noexcept = default;
Catalog& Catalog::operator=(Catalog&&) noexcept = default;
Catalog::~Catalog() = default;

std::optional<std::string> Catalog::Message(int set, int number) const {
  // A sentinel that no catalog text can be tells "absent" from a real text.
  static const char kAbsent[] = "\x01";
  const char* text = catgets(impl_->handle.get(), set, number, kAbsent);
  if (text == nullptr || text == kAbsent) return std::nullopt;
  return std::string(text);
}

}  // namespace platform::catalog
