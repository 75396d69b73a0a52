// Setting one entry of a stanza file in memory, the way the runtime's
// configuration tool does: every other line stays byte for byte.
#pragma once

#include <string>

namespace sandbox {

// The content with `entry = value` in the first stanza named `stanza`: the
// first active line of that entry is replaced (its indentation and line end
// kept); a missing entry is added after the stanza's last entry line; a
// missing stanza is appended at the end. New lines use the file's line end.
std::string SetStanzaEntry(const std::string& content, const std::string& stanza, const std::string& entry,
                           const std::string& value);

}  // namespace sandbox
