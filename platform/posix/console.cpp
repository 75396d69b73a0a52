/*
 * Hands the text and its stream unchanged to the shared detail::WriteBytes.
 */
#include "platform/console.h"

#include "platform/common/console_bytes.h"

namespace platform::console {

void Write(Stream stream, std::string_view text) { detail::WriteBytes(stream, text); }

}  // namespace platform::console
