/*
 * Treats an empty variable and an unset one alike: reading gives no value for either, and writing
 * an empty value passes on none.
 */
#include "platform/env.h"

#include "platform/native/env_native.h"

namespace platform::env {

std::optional<std::string> Get(const std::string& name) {
  std::optional<std::string> value = detail::ReadVariable(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

void Set(const std::string& name, const std::optional<std::string>& value) {
  detail::WriteVariable(name, value && !value->empty() ? value : std::nullopt);
}

}  // namespace platform::env
