#include "platform/syserror.h"

namespace platform {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Past an insert's optional printf form ("!s!"), when it is complete.
size_t SkipInsertForm(std::string_view text, size_t at) {
  // An unclosed "!" is ordinary text and stays in the result.
  if (at >= text.size() || text[at] != '!') return at;
  const size_t end = text.find('!', at + 1);
  return end == std::string_view::npos ? at : end + 1;
}

}  // namespace

std::string FillSystemInserts(std::string_view text, std::string_view insert) {
  std::string filled;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') {
      // Passing both signs at once keeps the "%1" within "%%1" from being filled.
      filled += "%%";
      i += 2;
      continue;
    }
    if (text[i] != '%' || i + 1 >= text.size() || !IsDigit(text[i + 1])) {
      filled += text[i++];
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && IsDigit(text[end])) ++end;
    // The whole run of digits is compared, so "%10" is not taken for %1.
    if (text.substr(i + 1, end - i - 1) == "1") filled += insert;
    i = SkipInsertForm(text, end);
  }
  return filled;
}

std::optional<std::string> SystemErrorText(uint32_t code, std::string_view insert) {
  const std::optional<std::string> text = SystemErrorText(code);
  if (!text) return std::nullopt;
  return FillSystemInserts(*text, insert);
}

std::optional<std::string> SystemErrorLine(uint32_t code, std::string_view insert) {
  std::optional<std::string> text = SystemErrorText(code, insert);
  if (!text) return std::nullopt;
  const size_t end = text->find_last_not_of("\r\n ");
  text->erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

}  // namespace platform
