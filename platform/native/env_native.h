// What platform::env asks of the system: a variable exactly as the process
// holds it, an empty value included.
#pragma once

#include <optional>
#include <string>

namespace platform::env::detail {

// The variable's value, empty when it is set to an empty text; an empty
// optional when it is not set (or, on Windows, has no exact UTF-8 form).
std::optional<std::string> ReadVariable(const std::string& name);
// Puts the value as given, an empty text included (as a parent process may
// hand one down); an empty optional removes the variable.
void WriteVariable(const std::string& name, const std::optional<std::string>& value);

}  // namespace platform::env::detail
