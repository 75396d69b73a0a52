// Stand-in for the product's locale formatting library: the C library's
// formatting and character classes in the "C" locale.
#include "product/mbfmt1/mbfmt1.h"

#include <cctype>
#include <cstdarg>
#include <cstring>

extern "C" {

int mbfmt_snprintf(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(buffer, size, format, args);
  va_end(args);
  return n;
}

int mbfmt_fprintf(FILE* stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = vfprintf(stream, format, args);
  va_end(args);
  return n;
}

int mbfmt_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = vprintf(format, args);
  va_end(args);
  return n;
}

int mbfmt_tolower(int c) { return std::tolower(static_cast<unsigned char>(c)); }

int mbfmt_isspace(int c) { return std::isspace(static_cast<unsigned char>(c)) ? 1 : 0; }

int mbfmt_cmp_yes(const char* text) { return std::strcmp(text, "Yes"); }

}  // extern "C"
