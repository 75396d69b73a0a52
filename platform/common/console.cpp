/*
 * Picks stdout for Stream::Output and stderr otherwise, flushing after each write so that output
 * appears at once.
 */
#include "platform/common/console_bytes.h"

namespace platform::console::detail {

std::FILE* StreamFile(Stream stream) { return stream == Stream::Output ? stdout : stderr; }

void WriteBytes(Stream stream, std::string_view bytes) {
  std::FILE* file = StreamFile(stream);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fflush(file);
}

}  // namespace platform::console::detail
