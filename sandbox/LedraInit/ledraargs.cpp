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
