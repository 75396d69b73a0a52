/*
 * Judges a name by its text alone, refusing the empty one too.
 */
#include "platform/common/entry_name.h"

namespace platform::folder {

bool IsExactEntryName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace platform::folder
