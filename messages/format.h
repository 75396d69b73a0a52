// printf-style formatting into a new string, through the product's
// formatting library. Catalog texts are safe to use as formats here when
// fetched through qx::CatalogText (messages/catalog_text.h), which hands out a
// text only when its conversions match those of the built-in default.
#pragma once

#include <string>

namespace qx {

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string
Format(const char* format, ...);

}  // namespace qx
