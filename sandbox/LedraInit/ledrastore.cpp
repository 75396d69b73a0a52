/*
 * Registers and removes daemons by rewriting the store's whole text. RegisterDaemon and
 * RemoveDaemon each pass Update a function from the old text to the new, which runs under the
 * store's lock, so the lookup and the change are one step. The function leaves its exit code in a
 * local that Update holds by reference; returning no text means there is nothing to write.
 */
#include "sandbox/LedraInit/ledrastore.h"

#include <functional>
#include <optional>

#include "platform/files.h"

namespace ledra {
namespace {

using Change = std::function<std::optional<std::string>(const std::optional<std::string>&)>;

// The store's line for `daemon`, as a position in `content`; npos when absent.
std::size_t FindDaemonLine(const std::string& content, const std::string& daemon) {
  // The tab is part of the prefix, so a search for "web" does not stop at the line of "web2".
  const std::string prefix = daemon + "\t";
  std::size_t start = 0;
  while (start < content.size()) {
    if (content.compare(start, prefix.size(), prefix) == 0) return start;
    const std::size_t end = content.find('\n', start);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return std::string::npos;
}

// Applies `change` under the store's lock; a lock or write failure is the
// tool's unrecoverable error.
int Update(const std::string& storePath, int& code, const Change& change) {
  // The code is read only after UpdateLocked has run the change, which is why it comes in by
  // reference.
  return platform::files::UpdateLocked(storePath, change) ? code : kUnrecoverable;
}

}  // namespace

int RegisterDaemon(const std::string& storePath, const std::string& daemon, const std::string& entryDn,
                   bool createDatabase) {
  int code = kSuccess;
  return Update(storePath, code, [&](const std::optional<std::string>& old) -> std::optional<std::string> {
    if (!old && !createDatabase) {
      code = kNoLedraDatabase;
      return std::nullopt;
    }
    const std::string content = old.value_or(std::string());
    if (FindDaemonLine(content, daemon) != std::string::npos) {
      code = kObjectExists;
      return std::nullopt;
    }
    code = old ? kDatabaseExists : kSuccess;
    return content + daemon + "\t" + entryDn + "\n";
  });
}

int RemoveDaemon(const std::string& storePath, const std::string& daemon) {
  int code = kSuccess;
  return Update(storePath, code, [&](const std::optional<std::string>& old) -> std::optional<std::string> {
    if (!old) {
      code = kNoLedraDatabase;
      return std::nullopt;
    }
    const std::size_t line = FindDaemonLine(*old, daemon);
    if (line == std::string::npos) {
      code = kObjectNotFound;
      return std::nullopt;
    }
    std::string content = *old;
    const std::size_t end = content.find('\n', line);
    // The newline goes too: with the line at 10 and its newline at 24, 15 characters are erased. A
    // last line without a newline is erased to the end.
    content.erase(line, end == std::string::npos ? std::string::npos : end - line + 1);
    return content;
  });
}

}  // namespace ledra
