/*
 * Chooses the other registry view only when the key exists there alone.
 */
#include "platform/registry.h"

namespace platform::registry {

View ViewHolding(std::string_view key) {
  if (!KeyExists(key, View::Native) && KeyExists(key, View::Other)) return View::Other;
  return View::Native;
}

}  // namespace platform::registry
