#include "platform/posix/hive.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/common/hex_digit.h"
#include "platform/common/registry_data.h"

namespace platform::posix {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRoot = "HKEY_LOCAL_MACHINE";
constexpr uint32_t kTypeString = 1;
constexpr uint32_t kTypeBinary = 3;
constexpr uint32_t kTypeDword = 4;
constexpr size_t kHexLineWidth = 76;

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

std::optional<uint32_t> ParseHexNumber(std::string_view text, size_t maxDigits) {
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    const int digit = detail::HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

// Reads a quoted text with \\ and \" escapes from the start of `text`;
// advances `text` past the closing quote.
std::optional<std::string> ParseQuoted(std::string_view* text) {
  if (text->empty() || text->front() != '"') return std::nullopt;
  std::string result;
  for (size_t i = 1; i < text->size(); ++i) {
    const char c = (*text)[i];
    if (c == '"') {
      text->remove_prefix(i + 1);
      return result;
    }
    if (c == '\\') {
      if (i + 1 >= text->size()) return std::nullopt;
      const char escaped = (*text)[++i];
      if (escaped != '\\' && escaped != '"') return std::nullopt;
      result += escaped;
    } else {
      result += c;
    }
  }
  return std::nullopt;
}

std::optional<std::string> ParseHexBytes(std::string_view text) {
  std::string bytes;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view item = TrimBlanks(text.substr(0, comma));
    const auto byte = ParseHexNumber(item, 2);
    if (!byte) return std::nullopt;
    bytes += static_cast<char>(*byte);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return bytes;
}

struct ParsedData {
  uint32_t type = kTypeString;
  std::string bytes;
};

std::optional<ParsedData> ParseData(std::string_view text) {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '"') {
    auto quoted = ParseQuoted(&text);
    if (!quoted || !TrimBlanks(text).empty()) return std::nullopt;
    return ParsedData{kTypeString, *quoted + '\0'};
  }
  if (StartsWithIgnoringCase(text, "dword:")) {
    const auto number = ParseHexNumber(text.substr(6), 8);
    if (!number) return std::nullopt;
    return ParsedData{kTypeDword, DwordBytes(*number)};
  }
  uint32_t type = kTypeBinary;
  if (StartsWithIgnoringCase(text, "hex(")) {
    const size_t close = text.find("):");
    if (close == std::string_view::npos) return std::nullopt;
    const auto number = ParseHexNumber(text.substr(4, close - 4), 8);
    if (!number) return std::nullopt;
    type = *number;
    text.remove_prefix(close + 2);
  } else if (StartsWithIgnoringCase(text, "hex:")) {
    text.remove_prefix(4);
  } else {
    return std::nullopt;
  }
  auto bytes = ParseHexBytes(text);
  if (!bytes) return std::nullopt;
  return ParsedData{type, *bytes};
}

// Physical lines joined where a hex list continues with a trailing "\".
struct LogicalLine {
  int number = 0;
  std::string text;
};

std::vector<LogicalLine> SplitLines(std::string_view text) {
  std::vector<LogicalLine> lines;
  bool continuing = false;
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = TrimBlanks(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    const bool continues = !line.empty() && line.back() == '\\' && line.find("=hex") != std::string_view::npos;
    const bool isContinuation = continuing;
    continuing = continues || (isContinuation && !line.empty() && line.back() == '\\');
    if (continuing) line.remove_suffix(1);
    if (isContinuation && !lines.empty()) {
      lines.back().text += std::string(line);
    } else {
      lines.push_back({number, std::string(line)});
    }
  }
  return lines;
}

std::string EscapeQuoted(std::string_view text) {
  std::string result = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') result += '\\';
    result += c;
  }
  return result + '"';
}

// A string value that the quoted form can carry: one terminating zero, and
// no zero or line break inside.
bool FitsQuotedForm(const HiveValue& value) {
  if (value.type != kTypeString || value.data.empty() || value.data.back() != '\0') return false;
  const std::string_view text(value.data.data(), value.data.size() - 1);
  return text.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

std::string FormatHex(std::string prefix, std::string_view bytes) {
  std::string result = std::move(prefix);
  size_t lineLength = result.size();
  for (size_t i = 0; i < bytes.size(); ++i) {
    char item[4];
    std::snprintf(item, sizeof item, "%02x", static_cast<unsigned char>(bytes[i]));
    result += item;
    lineLength += 2;
    if (i + 1 == bytes.size()) break;
    result += ',';
    ++lineLength;
    if (lineLength >= kHexLineWidth) {
      result += "\\\n  ";
      lineLength = 2;
    }
  }
  return result;
}

std::string FormatValue(const HiveValue& value) {
  std::string line = value.name.empty() ? "@=" : EscapeQuoted(value.name) + "=";
  if (FitsQuotedForm(value)) return line + EscapeQuoted(std::string_view(value.data).substr(0, value.data.size() - 1));
  if (value.type == kTypeDword && value.data.size() == 4) {
    uint32_t number = 0;
    for (int i = 3; i >= 0; --i)
      number = (number << 8) | static_cast<unsigned char>(value.data[static_cast<size_t>(i)]);
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", number);
    return line + text;
  }
  if (value.type == kTypeBinary) return FormatHex(line + "hex:", value.data);
  char prefix[24];
  std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
  return FormatHex(line + prefix, value.data);
}

class Parser {
 public:
  explicit Parser(HiveParseError* error) : error_(error) {}

  std::optional<Hive> Run(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const std::vector<LogicalLine> lines = SplitLines(text);
    size_t i = 0;
    while (i < lines.size() && lines[i].text.empty()) ++i;
    if (i == lines.size() || lines[i].text != kHeader) {
      Reject(i < lines.size() ? lines[i].number : 1, "not a REGEDIT4 file");
      return std::nullopt;
    }
    for (++i; i < lines.size(); ++i) {
      if (!ParseLine(lines[i])) return std::nullopt;
    }
    return std::move(hive_);
  }

 private:
  bool Reject(int line, std::string reason) {
    error_->line = line;
    error_->reason = std::move(reason);
    return false;
  }

  bool ParseLine(const LogicalLine& line) {
    const std::string_view text = line.text;
    if (text.empty() || text.front() == ';') return true;
    if (text.front() == '[') return ParseKey(line);
    return ParseValue(line);
  }

  bool ParseKey(const LogicalLine& line) {
    std::string_view text = line.text;
    if (text.back() != ']') return Reject(line.number, "unterminated key name");
    text = text.substr(1, text.size() - 2);
    if (!StartsWithIgnoringCase(text, kRoot) || (text.size() > kRoot.size() && text[kRoot.size()] != '\\')) {
      return Reject(line.number, "key outside HKEY_LOCAL_MACHINE");
    }
    const std::string path = NormalizeKeyPath(text.substr(kRoot.size()));
    if (path.empty()) return Reject(line.number, "values at the hive's root are not kept");
    current_ = &hive_.CreateKey(path);
    return true;
  }

  bool ParseValue(const LogicalLine& line) {
    if (current_ == nullptr) return Reject(line.number, "value outside a key");
    std::string_view text = line.text;
    std::string name;
    if (text.front() == '@') {
      text.remove_prefix(1);
    } else {
      auto quoted = ParseQuoted(&text);
      if (!quoted) return Reject(line.number, "bad value name");
      name = *quoted;
    }
    text = TrimBlanks(text);
    if (text.empty() || text.front() != '=') return Reject(line.number, "missing \"=\"");
    const auto data = ParseData(text.substr(1));
    if (!data) return Reject(line.number, "bad value data");
    Hive::SetValue(*current_, name, data->type, data->bytes);
    return true;
  }

  HiveParseError* error_;
  Hive hive_;
  HiveKey* current_ = nullptr;
};

}  // namespace

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string NormalizeKeyPath(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}

std::optional<Hive> Hive::Parse(std::string_view text, HiveParseError* error) { return Parser(error).Run(text); }

std::string Hive::Serialize() const {
  std::string text = std::string(kHeader) + "\n";
  for (const HiveKey& key : keys_) {
    text += "\n[" + std::string(kRoot) + "\\" + key.path + "]\n";
    for (const HiveValue& value : key.values) text += FormatValue(value) + "\n";
  }
  return text;
}

namespace {

std::string Folded(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = Lower(c);
  return folded;
}

}  // namespace

HiveKey* Hive::FindFolded(const std::string& folded) {
  const auto found = index_.find(folded);
  return found == index_.end() ? nullptr : &keys_[found->second];
}

void Hive::Reindex() {
  index_.clear();
  for (size_t i = 0; i < keys_.size(); ++i) index_.emplace(Folded(keys_[i].path), i);
}

HiveKey* Hive::FindKey(std::string_view path) { return FindFolded(Folded(NormalizeKeyPath(path))); }

const HiveKey* Hive::FindKey(std::string_view path) const { return const_cast<Hive*>(this)->FindKey(path); }

HiveKey& Hive::CreateKey(std::string_view path) {
  const std::string wanted = NormalizeKeyPath(path);
  const std::string folded = Folded(wanted);
  if (HiveKey* existing = FindFolded(folded)) return *existing;
  for (size_t slash = wanted.find('\\');; slash = wanted.find('\\', slash + 1)) {
    const std::string prefix = folded.substr(0, slash);
    if (FindFolded(prefix) == nullptr) {
      index_.emplace(prefix, keys_.size());
      keys_.push_back(HiveKey{wanted.substr(0, slash), {}});
    }
    if (slash == std::string::npos) break;
  }
  return *FindFolded(folded);
}

bool Hive::DeleteKeyTree(std::string_view path) {
  const std::string wanted = NormalizeKeyPath(path);
  const std::string below = wanted + "\\";
  const auto before = keys_.size();
  keys_.erase(std::remove_if(keys_.begin(), keys_.end(),
                             [&](const HiveKey& key) {
                               return EqualIgnoringCase(key.path, wanted) || StartsWithIgnoringCase(key.path, below);
                             }),
              keys_.end());
  if (keys_.size() == before) return false;
  Reindex();
  return true;
}

HiveValue* Hive::FindValue(HiveKey& key, std::string_view name) {
  for (HiveValue& value : key.values) {
    if (EqualIgnoringCase(value.name, name)) return &value;
  }
  return nullptr;
}

const HiveValue* Hive::FindValue(const HiveKey& key, std::string_view name) {
  return FindValue(const_cast<HiveKey&>(key), name);
}

void Hive::SetValue(HiveKey& key, std::string_view name, uint32_t type, std::string_view data) {
  if (HiveValue* existing = FindValue(key, name)) {
    existing->type = type;
    existing->data = std::string(data);
    return;
  }
  key.values.push_back(HiveValue{std::string(name), type, std::string(data)});
}

bool Hive::DeleteValue(HiveKey& key, std::string_view name) {
  const auto before = key.values.size();
  key.values.erase(std::remove_if(key.values.begin(), key.values.end(),
                                  [&](const HiveValue& value) { return EqualIgnoringCase(value.name, name); }),
                   key.values.end());
  return key.values.size() != before;
}

}  // namespace platform::posix
