// printf-style formatting into a new string, through the product's
// formatting library, and the programs' printing to standard output and
// standard error through the console facility (wide on a Windows console).
// Catalog texts are safe to use as formats here when fetched through
// qx::CatalogText (messages/catalog_text.h), which hands out a text only
// when its conversions match those of the built-in default.
#pragma once

#include <cstdarg>
#include <string>

namespace qx {

#if defined(__GNUC__)
#define QX_PRINTF_FORMAT(index, first) __attribute__((format(printf, index, first)))
#else
#define QX_PRINTF_FORMAT(index, first)
#endif

QX_PRINTF_FORMAT(1, 2) std::string Format(const char* format, ...);
std::string FormatList(const char* format, va_list args);

// Formats and writes the text to standard output (PrintOutput) or standard
// error (PrintError), flushed at once so that the two keep their order.
QX_PRINTF_FORMAT(1, 2) void PrintOutput(const char* format, ...);
QX_PRINTF_FORMAT(1, 2) void PrintError(const char* format, ...);

}  // namespace qx
