// Narrow and wide text on Linux: narrow texts are UTF-8. A byte that is not
// part of a valid UTF-8 sequence becomes one character of its own in the
// range U+DC80-U+DCFF (a lone low surrogate, which no valid text holds), and
// turns back into that very byte: every narrow text survives the way to wide
// and back byte for byte, so one path never has two meanings.
#pragma once

#include <string>
#include <string_view>

namespace platform::posix {

std::wstring WideFromNarrow(std::string_view text);
std::string NarrowFromWide(std::wstring_view text);

}  // namespace platform::posix
