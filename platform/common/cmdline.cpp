#include <algorithm>
#include <cstddef>

#include "platform/process.h"

namespace platform::process {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t SkipBlanks(std::string_view line, std::size_t pos) {
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  return pos;
}

// The program token, as the system reads it: a token that opens with a
// quote runs to the next quote, whatever lies between; any other token runs
// to the first blank or tab, quotes included. Backslashes count as they
// stand.
std::size_t ReadProgram(std::string_view line, std::size_t pos, std::string* token) {
  if (line[pos] == '"') {
    const std::size_t close = line.find('"', pos + 1);
    const std::size_t end = close == std::string_view::npos ? line.size() : close;
    token->assign(line.substr(pos + 1, end - pos - 1));
    return close == std::string_view::npos ? end : close + 1;
  }
  const std::size_t end = std::min(line.find_first_of(" \t", pos), line.size());
  token->assign(line.substr(pos, end - pos));
  return end;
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
