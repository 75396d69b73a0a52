// Which entry names a held folder handles: the paths the programs build take
// "/" and "\\" alike for separators, so a name holding either could never be
// named exactly, and "." and ".." are no entries of their own.
#pragma once

#include <string_view>

namespace platform::folder {

bool IsExactEntryName(std::string_view name);

}  // namespace platform::folder
