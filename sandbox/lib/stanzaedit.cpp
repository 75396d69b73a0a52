/*
 * Sets one entry in a stanza file held as a string. The content is split into lines that each
 * remember their own line end, the edit touches that list, and joining it again reproduces every
 * untouched byte. Header and entry recognition work on trimmed copies, so indentation never hides
 * a line and is never lost from it. Nothing is kept between calls.
 */
#include "sandbox/lib/stanzaedit.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace sandbox {

namespace {

constexpr const char* kSpace = " \t\r\n\v\f";

struct Line {
  std::string text;  // without its line end
  std::string end;   // "\n", "\r\n" or "" for a last line without one
};

// Content that ends in a newline yields no extra empty line, and empty content yields no lines:
// "a\r\nb" becomes {"a", "\r\n"} and {"b", ""}.
std::vector<Line> SplitLines(const std::string& content) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    const auto newline = content.find('\n', start);
    if (newline == std::string::npos) {
      lines.push_back({content.substr(start), ""});
      break;
    }
    // The first test keeps the look-back inside this line; for a newline at position 0 the index
    // would otherwise wrap around.
    const bool crlf = newline > start && content[newline - 1] == '\r';
    const auto textEnd = crlf ? newline - 1 : newline;
    lines.push_back({content.substr(start, textEnd - start), crlf ? "\r\n" : "\n"});
    start = newline + 1;
  }
  return lines;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The stanza a header line opens, or empty when the line is no header.
std::optional<std::string> HeaderName(const std::string& text) {
  const std::string trimmed = Trimmed(text);
  if (trimmed.empty() || trimmed[0] != '[') return std::nullopt;
  const auto close = trimmed.find(']');
  if (close == std::string::npos) return std::nullopt;
  return trimmed.substr(1, close - 1);
}

// The entry an active entry line sets, or empty for blanks and comments.
std::optional<std::string> EntryName(const std::string& text) {
  const std::string trimmed = Trimmed(text);
  if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == '[') return std::nullopt;
  const auto equals = trimmed.find('=');
  if (equals == std::string::npos) return std::nullopt;
  return Trimmed(trimmed.substr(0, equals));
}

// The first line end found decides for added lines, even in a file that mixes both kinds.
std::string LineEndOf(const std::vector<Line>& lines) {
  for (const auto& line : lines) {
    if (!line.end.empty()) return line.end;
  }
  return "\n";
}

// A last line without a line end gets one before anything is added below it.
void EndLastLine(std::vector<Line>* lines, const std::string& end) {
  if (!lines->empty() && lines->back().end.empty()) lines->back().end = end;
}

std::string Join(const std::vector<Line>& lines) {
  std::string out;
  for (const auto& line : lines) out += line.text + line.end;
  return out;
}

}  // namespace

std::string SetStanzaEntry(const std::string& content, const std::string& stanza, const std::string& entry,
                           const std::string& value) {
  auto lines = SplitLines(content);
  const std::string end = LineEndOf(lines);
  const std::string setting = entry + " = " + value;
  std::optional<std::size_t> header;
  for (std::size_t i = 0; i < lines.size() && !header; ++i) {
    if (HeaderName(lines[i].text) == stanza) header = i;
  }
  if (!header) {
    EndLastLine(&lines, end);
    lines.push_back({"[" + stanza + "]", end});
    lines.push_back({setting, end});
    return Join(lines);
  }
  // Starting at the header puts the new line directly below it when the stanza has no entries.
  std::size_t lastEntry = *header;
  // Tests whether a header is present, not its name, so even "[]" ends the stanza.
  for (std::size_t i = *header + 1; i < lines.size() && !HeaderName(lines[i].text); ++i) {
    const auto name = EntryName(lines[i].text);
    if (!name) continue;
    if (*name == entry) {
      const auto indent = lines[i].text.find_first_not_of(" \t");
      lines[i].text = lines[i].text.substr(0, indent) + setting;
      return Join(lines);
    }
    // Blanks and comments don't move this mark, so a new entry lands above those that trail the
    // stanza. With the header at 0, an entry at 1 and a blank at 2, it is inserted at 2.
    lastEntry = i;
  }
  if (lastEntry + 1 == lines.size()) EndLastLine(&lines, end);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastEntry + 1), Line{setting, end});
  return Join(lines);
}

}  // namespace sandbox
