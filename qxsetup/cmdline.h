// Building the command lines that start the product's tools. Every value put
// into a command line comes from outside (the command line, the registry, the
// stanza files), so each one is escaped by the Windows argument rules and
// reaches the tool as exactly the one argument the format meant; an ordinary
// value (no blank, tab or double quote) is written as it stands, so the line
// is then byte for byte the plain printf result.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace qx {

struct CommandArg {
  std::string_view value;
  bool secret = false;  // replaced by "******" in the masked copy
};

struct CommandLine {
  std::string line;    // what is run
  std::string masked;  // what may be printed or shown: every secret is "******"
};

// `format` holds %s conversions (and %% for a percent sign); each %s is filled
// with the next argument (a missing one counts as empty).
//
// A %s inside a double-quoted section of the format (an odd number of quotes
// before it) is a quoted slot: a double quote in the value is written as \"
// and backslashes that would stand before a quote are doubled. Any other %s
// is an unquoted slot: a value that is empty or holds a blank, tab or double
// quote is written in quotes, escaped the same way.
//
// In the first token (the program) backslashes count as they stand and a
// quote cannot be escaped; a value that cannot be carried there (a double
// quote, or a blank in an unquoted slot) would start a different program, so
// both lines are then left empty, which RunCommand refuses to start.
CommandLine BuildCommandLine(std::string_view format, std::initializer_list<CommandArg> args);

}  // namespace qx
