#include "qxsetup/cmdline.h"

#include <cstddef>
#include <vector>

namespace qx {

namespace {

constexpr std::string_view kMask = "******";

struct Slot {
  bool quoted = false;     // inside a double-quoted section of the format
  bool inProgram = false;  // part of the first token, which names the program
  char next = '\0';        // the format's character right after the slot
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t TrailingBackslashes(std::string_view text) {
  std::size_t count = 0;
  while (count < text.size() && text[text.size() - 1 - count] == '\\') ++count;
  return count;
}

// A quote written now would be read together with the backslashes right
// before it, so those are doubled to stay backslashes.
void AppendQuote(std::string* out, bool literal) {
  out->append(TrailingBackslashes(*out), '\\');
  if (literal) out->push_back('\\');
  out->push_back('"');
}

void AppendEscaped(std::string* out, std::string_view value) {
  for (const char c : value) {
    if (c == '"') {
      AppendQuote(out, true);
    } else {
      out->push_back(c);
    }
  }
}

// The program token knows no escapes: a value fits only when it cannot move
// the token's end.
bool FitsProgram(std::string_view value, const Slot& slot) {
  for (const char c : value) {
    if (c == '"' || (!slot.quoted && IsBlank(c))) return false;
  }
  return true;
}

bool NeedsQuotes(std::string_view value) {
  return value.empty() || value.find_first_of(" \t\"") != std::string_view::npos;
}

void AppendValue(std::string* out, std::string_view value, const Slot& slot) {
  if (slot.inProgram) {
    out->append(value);
    return;
  }
  if (!slot.quoted && NeedsQuotes(value)) {
    AppendQuote(out, false);
    AppendEscaped(out, value);
    out->append(TrailingBackslashes(value), '\\');
    out->push_back('"');
    return;
  }
  AppendEscaped(out, value);
  if (slot.next == '"') out->append(TrailingBackslashes(value), '\\');
}

class Builder {
 public:
  explicit Builder(std::initializer_list<CommandArg> args) : args_(args) {}

  void Literal(char c) {
    line_.push_back(c);
    masked_.push_back(c);
    if (c == '"') quoted_ = !quoted_;
    if (IsBlank(c) && !quoted_ && !line_.empty() && !OnlyBlanks()) program_ = false;
  }

  bool Fill(char next) {
    const CommandArg arg = next_ < args_.size() ? args_[next_] : CommandArg{};
    ++next_;
    const Slot slot{quoted_, program_, next};
    if (slot.inProgram && !FitsProgram(arg.value, slot)) return false;
    AppendValue(&line_, arg.value, slot);
    AppendValue(&masked_, arg.secret ? kMask : arg.value, slot);
    return true;
  }

  CommandLine Result() { return {std::move(line_), std::move(masked_)}; }

 private:
  bool OnlyBlanks() const { return line_.find_first_not_of(" \t") == std::string::npos; }

  std::vector<CommandArg> args_;
  std::size_t next_ = 0;
  std::string line_, masked_;
  bool quoted_ = false;
  bool program_ = true;
};

}  // namespace

CommandLine BuildCommandLine(std::string_view format, std::initializer_list<CommandArg> args) {
  Builder builder(args);
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    const bool conversion = c == '%' && i + 1 < format.size();
    if (conversion && format[i + 1] == 's') {
      const char next = i + 2 < format.size() ? format[i + 2] : '\0';
      if (!builder.Fill(next)) return {};
      ++i;
    } else if (conversion && format[i + 1] == '%') {
      builder.Literal('%');
      ++i;
    } else {
      builder.Literal(c);
    }
  }
  return builder.Result();
}

}  // namespace qx
