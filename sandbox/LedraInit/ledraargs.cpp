#include "sandbox/LedraInit/ledraargs.h"

#include <string_view>

namespace ledra {
namespace {

constexpr std::string_view kValueOptions = "upenGasPSKkl";
constexpr std::string_view kFlagOptions = "UDcdq";
constexpr std::string_view kSecretOptions = "pk";

std::optional<char> OptionLetter(const std::string& arg) {
  if (arg.size() != 2 || arg[0] != '-') return std::nullopt;
  return arg[1];
}

bool IsIn(std::string_view set, char letter) { return set.find(letter) != std::string_view::npos; }

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// An attribute type: a name (a letter, then letters, digits and hyphens) or
// a dotted number ("2.5.4.3").
bool IsAttributeType(std::string_view type) {
  if (type.empty()) return false;
  if (IsAlpha(type[0])) {
    return type.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-") ==
           std::string_view::npos;
  }
  bool digitSeen = false;
  for (char c : type) {
    if (IsDigit(c)) {
      digitSeen = true;
    } else if (c == '.' && digitSeen) {
      digitSeen = false;
    } else {
      return false;
    }
  }
  return digitSeen;
}

// Reads one attribute value from `at` up to an unescaped ',' or '+' (or the
// end), the way a directory reads a DN's string form: the characters
// " ; < > and a NUL must be escaped, a backslash escapes one special
// character or stands before two hex digits, and a value may not begin with
// a blank or "#" nor end with an unescaped blank. Returns where the value
// ends, or an empty optional when it is malformed.
std::optional<std::size_t> ValueEnd(std::string_view dn, std::size_t at) {
  constexpr std::string_view kEscapable = " \"#+,;<=>\\";
  const std::size_t start = at;
  bool trailingBlank = false;
  while (at < dn.size() && dn[at] != ',' && dn[at] != '+') {
    const char c = dn[at];
    trailingBlank = false;
    if (c == '\\') {
      if (at + 1 < dn.size() && IsIn(kEscapable, dn[at + 1])) {
        at += 2;
      } else if (at + 2 < dn.size() && IsHex(dn[at + 1]) && IsHex(dn[at + 2])) {
        at += 3;
      } else {
        return std::nullopt;
      }
      continue;
    }
    if (c == '"' || c == ';' || c == '<' || c == '>' || c == '\0') return std::nullopt;
    if (at == start && (c == ' ' || c == '#')) return std::nullopt;
    trailingBlank = c == ' ';
    ++at;
  }
  if (trailingBlank) return std::nullopt;
  return at;
}

// A distinguished name in its string form: one or more relative names joined
// by ",", each one or more "type=value" joined by "+".
bool IsDistinguishedName(std::string_view dn) {
  std::size_t at = 0;
  for (;;) {
    const std::size_t equals = dn.find('=', at);
    if (equals == std::string_view::npos || !IsAttributeType(dn.substr(at, equals - at))) return false;
    const std::optional<std::size_t> end = ValueEnd(dn, equals + 1);
    if (!end) return false;
    if (*end == dn.size()) return true;
    at = *end + 1;
  }
}

// What every form needs, and what the SSL connection (-S 2) adds.
bool HasRequiredOptions(const Arguments& parsed) {
  for (char option : std::string_view("upnsPS")) {
    if (!parsed.Has(option)) return false;
  }
  if (parsed.action == Action::Register && !parsed.Has('e')) return false;
  const std::string connection = parsed.Value('S');
  if (connection == "2") return parsed.Has('K') && parsed.Has('k');
  return connection == "1";
}

}  // namespace

std::string Arguments::Value(char option) const {
  const auto found = values.find(option);
  return found != values.end() ? found->second : std::string();
}

std::optional<Arguments> ParseArguments(const std::vector<std::string>& args) {
  Arguments parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::optional<char> letter = OptionLetter(args[i]);
    if (!letter) return std::nullopt;
    if (IsIn(kValueOptions, *letter)) {
      if (i + 1 >= args.size()) return std::nullopt;
      parsed.values[*letter] = args[++i];
    } else if (IsIn(kFlagOptions, *letter)) {
      parsed.flags += *letter;
    } else {
      return std::nullopt;
    }
  }
  if (parsed.HasFlag('U') == parsed.HasFlag('D')) return std::nullopt;
  parsed.action = parsed.HasFlag('U') ? Action::Register : Action::Remove;
  if (!HasRequiredOptions(parsed)) return std::nullopt;
  // The administrator's DN (-a) and the daemon's entry (-e) are read as DNs.
  for (char option : std::string_view("ae")) {
    if (parsed.Has(option) && !IsDistinguishedName(parsed.Value(option))) return std::nullopt;
  }
  return parsed;
}

std::vector<std::string> MaskedArguments(const std::vector<std::string>& args) {
  std::vector<std::string> masked = args;
  for (std::size_t i = 0; i + 1 < masked.size(); ++i) {
    const std::optional<char> letter = OptionLetter(masked[i]);
    if (!letter || !IsIn(kValueOptions, *letter)) continue;
    ++i;  // the value, which is never itself taken for an option
    if (IsIn(kSecretOptions, *letter)) masked[i] = "******";
  }
  return masked;
}

}  // namespace ledra
