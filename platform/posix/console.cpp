#include "platform/console.h"

#include "platform/detail/console_bytes.h"

namespace platform::console {

void Write(Stream stream, std::string_view text) { detail::WriteBytes(stream, text); }

}  // namespace platform::console
