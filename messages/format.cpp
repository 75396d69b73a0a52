/*
 * Formats in two passes, one to measure and one to fill a buffer of that size. The variadic
 * functions only open and close the argument list around FormatList, whose result is returned or
 * written to a console stream.
 */
#include "messages/format.h"

#include <vector>

#include "platform/console.h"
#include "product/mbfmt1/mbfmt1.h"

namespace qx {

std::string FormatList(const char* format, va_list args) {
  va_list copy;
  // The measuring pass uses up its list, so it gets a copy and `args` stays fresh for the second.
  va_copy(copy, args);
  const int length = mbfmt_vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string result;
  // A failed or empty format gives an empty string.
  if (length > 0) {
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    mbfmt_vsnprintf(buffer.data(), buffer.size(), format, args);
    result.assign(buffer.data(), static_cast<size_t>(length));
  }
  return result;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string result = FormatList(format, args);
  va_end(args);
  return result;
}

namespace {

void WriteFormatted(platform::console::Stream stream, const char* format, va_list args) {
  platform::console::Write(stream, FormatList(format, args));
}

}  // namespace

void PrintOutput(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteFormatted(platform::console::Stream::Output, format, args);
  va_end(args);
}

void PrintError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteFormatted(platform::console::Stream::Error, format, args);
  va_end(args);
}

}  // namespace qx
