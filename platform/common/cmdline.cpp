#include <cstddef>

#include "platform/process.h"

namespace platform::process {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t SkipBlanks(std::string_view line, std::size_t pos) {
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  return pos;
}

// The program token: quotes only group, backslashes count as they stand.
std::size_t ReadProgram(std::string_view line, std::size_t pos, std::string* token) {
  bool quoted = false;
  for (; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (c == '"') {
      quoted = !quoted;
    } else if (IsBlank(c) && !quoted) {
      break;
    } else {
      token->push_back(c);
    }
  }
  return pos;
}

// One argument after the program, by the C runtime's rules.
std::size_t ReadArgument(std::string_view line, std::size_t pos, std::string* arg) {
  bool quoted = false;
  while (pos < line.size()) {
    const char c = line[pos];
    if (IsBlank(c) && !quoted) break;
    if (c == '\\') {
      std::size_t count = 0;
      while (pos < line.size() && line[pos] == '\\') ++count, ++pos;
      if (pos < line.size() && line[pos] == '"') {
        arg->append(count / 2, '\\');
        if (count % 2 == 1) {
          arg->push_back('"');
          ++pos;
        }
      } else {
        arg->append(count, '\\');
      }
      continue;
    }
    if (c == '"') {
      if (quoted && pos + 1 < line.size() && line[pos + 1] == '"') {
        arg->push_back('"');  // "" inside quotes: a literal quote
        pos += 2;
        continue;
      }
      quoted = !quoted;
      ++pos;
      continue;
    }
    arg->push_back(c);
    ++pos;
  }
  return pos;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::size_t pos = SkipBlanks(line, 0);
  if (pos >= line.size()) return args;
  std::string program;
  pos = ReadProgram(line, pos, &program);
  args.push_back(program);
  for (pos = SkipBlanks(line, pos); pos < line.size(); pos = SkipBlanks(line, pos)) {
    std::string arg;
    pos = ReadArgument(line, pos, &arg);
    args.push_back(arg);
  }
  return args;
}

}  // namespace platform::process
