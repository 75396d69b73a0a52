// The command line of the single sign-on tool: -U (register) or -D (remove)
// with the options the setup programs pass.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ledra {

enum class Action { Register, Remove };

struct Arguments {
  Action action = Action::Register;
  std::map<char, std::string> values;  // -u -p -e -n -G -a -s -P -S -K -k -l
  std::string flags;                   // -U -D -c -d -q, as given
  std::string Value(char option) const;
  bool Has(char option) const { return values.count(option) != 0; }
  bool HasFlag(char flag) const { return flags.find(flag) != std::string::npos; }
};

// Parses argv[1..]. Empty optional for an unknown option, an option without
// its value, neither or both of -U and -D, a required option missing, or an
// -a or -e value that is not a well-formed DN.
std::optional<Arguments> ParseArguments(const std::vector<std::string>& args);

// The arguments with the values of -p and -k replaced by "******", for the
// argument log: the sandbox never keeps a password in the clear.
std::vector<std::string> MaskedArguments(const std::vector<std::string>& args);

}  // namespace ledra
