// The printf conversions of a text, so that a catalog text is used as a
// format only when it asks for exactly the arguments its built-in default
// does.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nlcat {

// One entry per argument the format consumes, in order ("s", "d", "ld",
// "*" for a width or precision taken from the arguments, ...). Empty optional
// for a text that is no safe format: an unknown or unfinished conversion,
// %n, or numbered arguments.
std::optional<std::vector<std::string>> Conversions(const std::string& format);

// True when the catalog text may stand in for the default as a format.
bool SameConversions(const std::string& catalogText, const std::string& defaultText);

}  // namespace nlcat
