/*
 * Parses message source text into a table keyed by set and number. The text is first cut into
 * logical lines, and each of these is then skipped, changes the current set or adds a message with
 * its escapes replaced. One malformed line fails the whole parse, so no partial table is returned.
 * A number repeated within a set keeps the later text.
 */
#include "platform/common/message_source.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace platform::catalog {

namespace {

// Replaces the escapes of a message line; false on an unknown one.
bool Unescape(const std::string& raw, std::string* text) {
  static const std::map<char, char> kEscapes = {{'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'v', '\v'},
                                                {'b', '\b'}, {'f', '\f'}, {'\\', '\\'}};
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      *text += raw[i];
      continue;
    }
    // A backslash with nothing after it is malformed.
    if (++i == raw.size()) return false;
    const auto found = kEscapes.find(raw[i]);
    if (found == kEscapes.end()) return false;
    *text += found->second;
  }
  return true;
}

// Lines joined where one ends with an unescaped backslash.
std::vector<std::string> LogicalLines(const std::string& source) {
  std::vector<std::string> lines;
  std::string pending;
  size_t start = 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    std::string line = source.substr(start, end - start);
    start = end + 1;
    // The carriage return goes first, or it would hide a continuation backslash before it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t backslashes = 0;
    while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\') ++backslashes;
    // An odd count leaves the last backslash unescaped: two end the line as one literal backslash,
    // three give that and continue the line.
    if (backslashes % 2 == 1) {
      pending += line.substr(0, line.size() - 1);
      continue;
    }
    lines.push_back(pending + line);
    pending.clear();
  }
  // A continuation on the last line has nothing to join, so its text is kept as it is.
  if (!pending.empty()) lines.push_back(pending);
  return lines;
}

bool ParseMessageLine(const std::string& line, int set, MessageTable* table) {
  size_t i = 0;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
  // At most nine digits keep std::stoi within a 32-bit int.
  if (i == 0 || i > 9) return false;
  const int number = std::stoi(line.substr(0, i));
  std::string text;
  if (i < line.size()) {
    if (line[i] != ' ' && line[i] != '\t') return false;
    // Only one blank is dropped after the number; further ones belong to the text.
    if (!Unescape(line.substr(i + 1), &text)) return false;
  }
  (*table)[{set, number}] = text;
  return true;
}

}  // namespace

std::optional<MessageTable> ParseMessageSource(const std::string& source) {
  MessageTable table;
  // Messages ahead of the first $set line belong to set 1.
  int set = 1;
  for (const std::string& line : LogicalLines(source)) {
    if (line.empty() || (line[0] == '$' && line.rfind("$set", 0) != 0)) continue;  // comments and $quote
    if (line.rfind("$set", 0) == 0) {
      const std::string number = line.substr(4);
      if (number.find_first_not_of(" \t0123456789") != std::string::npos) return std::nullopt;
      set = std::atoi(number.c_str());
      continue;
    }
    if (!ParseMessageLine(line, set, &table)) return std::nullopt;
  }
  return table;
}

}  // namespace platform::catalog
