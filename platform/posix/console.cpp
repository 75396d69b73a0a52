#include "platform/console.h"

#include <cstdio>

namespace platform::console {

void WriteError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace platform::console
