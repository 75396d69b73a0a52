// The byte path of platform::console, shared by both platforms.
#pragma once

#include <cstdio>
#include <string_view>

#include "platform/console.h"

namespace platform::console::detail {

// The C runtime's stream behind `stream`.
std::FILE* StreamFile(Stream stream);

// Writes the bytes as they are and flushes the stream.
void WriteBytes(Stream stream, std::string_view bytes);

}  // namespace platform::console::detail
