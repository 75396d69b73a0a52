// The process environment (getenv semantics); children started afterwards
// inherit changes.
#pragma once

#include <optional>
#include <string>

namespace platform::env {

std::optional<std::string> Get(const std::string& name);
// Sets the variable; an empty optional or an empty text removes it, on both
// platforms (Windows keeps no empty variables).
void Set(const std::string& name, const std::optional<std::string>& value);

}  // namespace platform::env
