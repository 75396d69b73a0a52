// Text for the person at the console. The programs' texts are UTF-8 (a
// translated catalog holds umlauts); written so that they read right.
#pragma once

#include <string_view>

namespace platform::console {

// Writes the text to standard error. Windows: wide console output when
// standard error is a console; when it is redirected, the bytes of the ANSI
// code page (UTF-8 where the programs' manifest sets it, as on current
// Windows and Wine), characters the code page lacks as "?". Linux: the bytes
// as they are.
void WriteError(std::string_view text);

}  // namespace platform::console
