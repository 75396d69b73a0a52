// Stand-in for the product's message catalog library: texts from a compiled
// catalog found along the message path; the built-in table where the catalog
// lacks a text. It checks nothing about a text: the programs check its
// conversions themselves (messages/catalog_text.h), whichever library is linked.
#include "product/nlcat32/nlcat32.h"

#include <map>
#include <optional>
#include <string>

#include "platform/catalog.h"

namespace {

// All messages of the programs live in the catalog's first set.
constexpr int kMessageSet = 1;

// The product's catalogs hold the numbers 1 to 251; a program hands over its
// defaults for exactly those, in order, and the end record: 252 records.
constexpr int kRecordCount = 252;

// The table a program passes must have the layout the product's library may
// rely on: a table of another size or order is refused like an unreadable
// catalog, so that no program can pass one that only our stand-in accepts.
bool HasProductLayout(int count, const win32_msg_rec* table) {
  if (table == nullptr || count != kRecordCount) return false;
  for (int i = 0; i < count - 1; ++i) {
    if (table[i].number != i + 1 || table[i].text == nullptr) return false;
  }
  return table[count - 1].number == 0 && table[count - 1].text == nullptr;
}

struct OpenCatalog {
  const win32_msg_rec* table = nullptr;
  int count = 0;
  std::optional<platform::catalog::Catalog> file;
  // Texts handed out stay valid until the catalog closes: callers use two at
  // once (one formatted with the other).
  std::map<int, std::string> fetched;
};

OpenCatalog& Current() {
  static OpenCatalog current;
  return current;
}

const char* DefaultText(const OpenCatalog& catalog, int number) {
  for (int i = 0; catalog.table != nullptr && i < catalog.count && catalog.table[i].text != nullptr; ++i) {
    if (catalog.table[i].number == number) return catalog.table[i].text;
  }
  return nullptr;
}

}  // namespace

extern "C" {

int win32_catopen(const char* name, int count, const win32_msg_rec* table) {
  OpenCatalog& catalog = Current();
  catalog = OpenCatalog{};
  if (!HasProductLayout(count, table)) return -1;
  std::optional<platform::catalog::Catalog> file;
  if (platform::catalog::Catalog::Open(name, &file) == platform::catalog::OpenStatus::Unusable) return -1;
  catalog.table = table;
  catalog.count = count;
  catalog.file = std::move(file);
  return 0;
}

const char* win32_catgets(int number) {
  OpenCatalog& catalog = Current();
  const char* fallback = DefaultText(catalog, number);
  if (!catalog.file) return fallback != nullptr ? fallback : "";
  const std::optional<std::string> text = catalog.file->Message(kMessageSet, number);
  if (!text) return fallback != nullptr ? fallback : "";
  return catalog.fetched.insert_or_assign(number, *text).first->second.c_str();
}

void win32_catclose(void) { Current() = OpenCatalog{}; }

}  // extern "C"
