/*
 * Reduces a format to the list of arguments it reads, so that two texts are compared by what they
 * consume, not by their wording. Conversions finds each "%" and lets ReadConversion move the
 * shared index past it while appending to the list. A single refused conversion rejects the whole
 * text.
 */
#include "messages/conversions.h"

#include <cctype>
#include <cstring>

namespace qx {

namespace {

// The argument kind a conversion character reads; 0 for none we accept.
char ArgumentKind(char conversion) {
  // "%i" may stand in for "%d", as both read an int; the kinds c, s and p each match only
  // themselves.
  if (std::strchr("di", conversion) != nullptr) return 'd';
  if (std::strchr("ouxX", conversion) != nullptr) return 'u';
  if (std::strchr("eEfFgGaA", conversion) != nullptr) return 'f';
  if (std::strchr("csp", conversion) != nullptr) return conversion;
  return 0;
}

void SkipDigits(const std::string& text, size_t* i) {
  while (*i < text.size() && std::isdigit(static_cast<unsigned char>(text[*i]))) ++*i;
}

// A width or precision: digits, or "*" which takes an int argument. False
// for written digits above kMaxFieldSize.
bool ReadFieldSize(const std::string& text, size_t* i, std::vector<std::string>* args) {
  if (*i < text.size() && text[*i] == '*') {
    args->push_back("*");
    ++*i;
    return true;
  }
  unsigned size = 0;
  for (; *i < text.size() && std::isdigit(static_cast<unsigned char>(text[*i])); ++*i) {
    size = size * 10 + static_cast<unsigned>(text[*i] - '0');
    // Tested after each digit, so a long number is refused before `size` can overflow: "999" stops
    // at 99. No digits at all is accepted.
    if (size > kMaxFieldSize) return false;
  }
  return true;
}

// Reads one conversion after its "%"; false when it is not acceptable.
bool ReadConversion(const std::string& text, size_t* i, std::vector<std::string>* args) {
  // Looks ahead for "1$" as in "%1$s"; otherwise the index goes back, and the same digits are read
  // again as flags and width.
  const size_t digitsStart = *i;
  SkipDigits(text, i);
  if (*i < text.size() && text[*i] == '$') return false;  // numbered arguments
  *i = digitsStart;
  while (*i < text.size() && std::strchr("-+ #0'", text[*i]) != nullptr) ++*i;
  if (!ReadFieldSize(text, i, args)) return false;
  if (*i < text.size() && text[*i] == '.') {
    ++*i;
    if (!ReadFieldSize(text, i, args)) return false;
  }
  std::string length;
  while (*i < text.size() && std::strchr("hlLqjzt", text[*i]) != nullptr) length += text[(*i)++];
  if (*i >= text.size()) return false;
  const char kind = ArgumentKind(text[*i]);
  if (kind == 0) return false;
  // The length stays in the entry, so "%ld" gives "ld" and does not match "%d". For "%*s" the list
  // is "*", then "s".
  args->push_back(length + kind);
  ++*i;
  return true;
}

}  // namespace

std::optional<std::vector<std::string>> Conversions(const std::string& format) {
  std::vector<std::string> args;
  for (size_t i = 0; i < format.size();) {
    if (format[i++] != '%') continue;
    // "%%" prints a percent sign and reads no argument.
    if (i < format.size() && format[i] == '%') {
      ++i;
      continue;
    }
    if (!ReadConversion(format, &i, &args)) return std::nullopt;
  }
  return args;
}

bool SameConversions(const std::string& catalogText, const std::string& defaultText) {
  const auto wanted = Conversions(defaultText);
  const auto offered = Conversions(catalogText);
  // Two refused texts do not match, even when they are identical.
  return wanted && offered && *wanted == *offered;
}

}  // namespace qx
