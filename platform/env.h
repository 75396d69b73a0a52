// The process environment; children started afterwards inherit changes.
// An empty value counts as no value on both platforms: the C runtime on
// Windows keeps no empty variables, so neither platform tells them apart.
#pragma once

#include <optional>
#include <string>

namespace platform::env {

// The variable's value; an empty optional when it is not set or is set to an
// empty text (as a parent process may hand one down).
std::optional<std::string> Get(const std::string& name);
// Sets the variable; an empty optional or an empty text removes it.
void Set(const std::string& name, const std::optional<std::string>& value);

}  // namespace platform::env
