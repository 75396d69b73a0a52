/*
 * Maps environment variables to optionals: empty means unset, on reading and writing alike.
 */
#include <stdlib.h>

#include "platform/native/env_native.h"

namespace platform::env::detail {

std::optional<std::string> ReadVariable(const std::string& name) {
  const char* value = ::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  // Copied, since a later setenv or unsetenv may invalidate getenv's pointer.
  return std::string(value);
}

void WriteVariable(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace platform::env::detail
