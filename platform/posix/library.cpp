// Linux links the product's libraries in: there is nothing to look for.
#include "platform/library.h"

namespace platform::library {

Finding Check(std::string_view name) {
  Finding finding;
  finding.file = std::string(name);
  return finding;
}

}  // namespace platform::library
