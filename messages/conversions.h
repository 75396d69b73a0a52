// The printf conversions of a text, so that a catalog text is used as a
// format only when it asks for exactly the arguments its built-in default
// does, and cannot make a format build a huge text.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qx {

// One entry per argument the format consumes, in order ("s", "d", "ld",
// "*" for a width or precision taken from the arguments, ...). Empty optional
// for a text that is no safe format: an unknown or unfinished conversion,
// %n, numbered arguments, or a width or precision above kMaxFieldSize.
// The largest width or precision written in a format that is accepted: room
// for a column layout, never a gigabyte text.
constexpr unsigned kMaxFieldSize = 64;

std::optional<std::vector<std::string>> Conversions(const std::string& format);

// True when the catalog text may stand in for the default as a format.
bool SameConversions(const std::string& catalogText, const std::string& defaultText);

}  // namespace qx
