/*
 * Cuts a zero-separated block into its items, keeping empty ones: "a\0\0b\0\0" gives "a", "" and
 * "b".
 */
#include "platform/detail/multistring.h"

namespace platform {

std::vector<std::string> SplitMultiString(std::string data) {
  // The list's own terminator, then each item's.
  if (!data.empty() && data.back() == '\0') data.pop_back();
  std::vector<std::string> items;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\0', start);
    // A last item without its terminator still counts.
    if (end == std::string::npos) end = data.size();
    items.push_back(data.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

}  // namespace platform
