// The message source that gencat compiles: "$set N" starts a set (set 1
// before the first), "NUMBER text" gives a message, other lines starting
// with "$" and empty lines are comments; a line ending in an unescaped
// backslash continues on the next, and the text takes the escapes \n \t
// \r \v \b \f and \\. Windows reads catalogs in this form.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace platform::catalog {

// The messages by (set, number).
using MessageTable = std::map<std::pair<int, int>, std::string>;

// Empty optional when the text is not a message source: a line that is
// neither a message nor a set nor a comment, or an unknown escape.
std::optional<MessageTable> ParseMessageSource(const std::string& source);

}  // namespace platform::catalog
