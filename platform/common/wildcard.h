// Windows file-name patterns ("*.*", "RKWeb*.*", "a?c.txt"), matched as
// FindFirstFile matches them: without regard to letter case, "*" for any run
// of characters, "?" for one, and a trailing ".*" that also matches names
// without an extension.
#pragma once

#include <string_view>

namespace platform {

bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace platform
