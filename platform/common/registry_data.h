// The layouts of registry value data that both registries share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// REG_MULTI_SZ: each item ends with a zero, and one more zero ends the list.
// Items may be empty (PendingFileRenameOperations pairs a path with an empty
// target), so the list is split on every terminator.
std::vector<std::string> SplitMultiString(std::string data);
std::string JoinMultiString(const std::vector<std::string>& items);

// REG_DWORD: the number's four bytes, least significant first.
std::string DwordBytes(uint32_t value);

}  // namespace platform
