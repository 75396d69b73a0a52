// Narrow and wide text on Linux: narrow texts are UTF-8; bytes that are not
// valid UTF-8 are taken one character each, so no text is ever lost.
#pragma once

#include <string>
#include <string_view>

namespace platform::posix {

std::wstring WideFromNarrow(std::string_view text);
std::string NarrowFromWide(std::wstring_view text);

}  // namespace platform::posix
