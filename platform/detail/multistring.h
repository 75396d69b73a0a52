// The REG_MULTI_SZ layout: each item ends with a zero, and one more zero ends
// the list. Items may be empty (PendingFileRenameOperations pairs a path with
// an empty target), so the list is split on every terminator.
#pragma once

#include <string>
#include <vector>

namespace platform {

std::vector<std::string> SplitMultiString(std::string data);

}  // namespace platform
