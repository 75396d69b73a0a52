// Exact conversions between the platform layer's narrow strings (UTF-8) and
// the wide strings of the Win32 "W" calls. Nothing is ever mapped to a
// look-alike: a text that cannot be carried exactly is refused, so no file,
// key or process is ever reached under a name that is not the given one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::win32 {

// Empty optional for bytes that are not valid UTF-8.
std::optional<std::wstring> Widen(std::string_view utf8);
// Empty optional for a wide text that holds an unpaired surrogate.
std::optional<std::string> Narrow(std::wstring_view wide);

// Whether two texts are the same when letter case does not count, as the
// system compares the names of files.
bool SameTextIgnoringCase(std::wstring_view a, std::wstring_view b);

}  // namespace platform::win32
