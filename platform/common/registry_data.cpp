/*
 * Converts between the raw bytes of registry values and lists of strings or numbers.
 */
#include "platform/common/registry_data.h"

namespace platform {

std::vector<std::string> SplitMultiString(std::string data) {
  // The list's own terminator, then each item's.
  if (!data.empty() && data.back() == '\0') data.pop_back();
  std::vector<std::string> items;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\0', start);
    if (end == std::string::npos) end = data.size();
    items.push_back(data.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// An empty list becomes a single zero, which SplitMultiString turns back into an empty list.
std::string JoinMultiString(const std::vector<std::string>& items) {
  std::string data;
  for (const std::string& item : items) data += item + '\0';
  data += '\0';
  return data;
}

std::string DwordBytes(uint32_t value) {
  std::string bytes(4, '\0');
  // Shifting makes the order independent of the host's: 0x01020304 gives the bytes 04 03 02 01.
  for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
  return bytes;
}

}  // namespace platform
