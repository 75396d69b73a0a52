#include "platform/system.h"

#include <cstdlib>

namespace platform {

std::string SystemRoot() {
  const char* root = std::getenv("QX_SYSTEM_ROOT");
  if (root != nullptr && *root != '\0') return root;
  return "/var/lib/qx-system";
}

}  // namespace platform
