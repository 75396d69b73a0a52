// printf-style formatting into a new string, through the product's
// formatting library, and the programs' printing to standard output and
// standard error through the console facility (wide on a Windows console).
// Catalog texts are safe to use as formats here when fetched through
// qx::CatalogText (messages/catalog_text.h), which hands out a text only
// when its conversions match those of the built-in default.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

#include "platform/console.h"
#include "product/mbfmt1/mbfmt1.h"

namespace qx {

// The library formats into a buffer only with its variadic call (it has no
// va_list form), so the arguments are passed on as they came: numbers and
// pointers, as printf takes them (texts as const char*).
template <typename... Args>
std::string Format(const char* format, Args... args) {
  static_assert(((std::is_arithmetic_v<Args> || std::is_pointer_v<Args>)&&...),
                "printf arguments are numbers and pointers");
  const int length = mbfmt_snprintf(nullptr, 0, format, args...);
  if (length <= 0) return {};
  std::string result(static_cast<std::size_t>(length) + 1, '\0');
  mbfmt_snprintf(result.data(), result.size(), format, args...);
  result.resize(static_cast<std::size_t>(length));
  return result;
}

// Formats and writes the text to standard output (PrintOutput) or standard
// error (PrintError), flushed at once so that the two keep their order.
template <typename... Args>
void PrintOutput(const char* format, Args... args) {
  platform::console::WriteOutput(Format(format, args...));
}

template <typename... Args>
void PrintError(const char* format, Args... args) {
  platform::console::WriteError(Format(format, args...));
}

}  // namespace qx
