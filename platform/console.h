// Everything the programs write to standard output and standard error goes
// through here. The programs' texts are UTF-8 (a translated catalog holds
// umlauts, a path may hold any character); written so that they read right.
#pragma once

#include <string_view>

namespace platform::console {

enum class Stream { Output, Error };

// Writes the text to the stream and flushes it, so that lines of the two
// streams keep their order. Windows: wide console output when the stream is
// a console; when it is redirected, the bytes of the ANSI code page (UTF-8
// where the programs' manifest sets it, as on current Windows and Wine),
// characters the code page lacks as "?". Linux: the bytes as they are.
void Write(Stream stream, std::string_view text);

inline void WriteOutput(std::string_view text) { Write(Stream::Output, text); }
inline void WriteError(std::string_view text) { Write(Stream::Error, text); }

}  // namespace platform::console
