#include "platform/env.h"

#include <cstdlib>

namespace platform::env {

std::optional<std::string> Get(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void Set(const std::string& name, const std::optional<std::string>& value) {
  if (value && !value->empty()) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

}  // namespace platform::env
