#include <windows.h>

#include <cstdlib>

#include "platform/env.h"

namespace platform::env {

std::optional<std::string> Get(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void Set(const std::string& name, const std::optional<std::string>& value) {
  // Both the C runtime's copy (getenv) and the process block (children).
  _putenv_s(name.c_str(), value ? value->c_str() : "");
  SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
}

}  // namespace platform::env
