/*
 * Turns argument words into option values, then validates them and reports the first problem. A
 * word is either the value awaited by the option before it or an option word, looked up among the
 * parser's own two options and then in the table. The checks run after the last word, so options
 * may come in any order; an unknown word found on the way suppresses them. Options keep their own
 * values and marks, while the parser holds the count, the error text and the pending option.
 */
#include "mfcmisc/cliParmParser.h"

#include <climits>
#include <cstring>

#include "messages/catalog_text.h"
#include "messages/display.h"
#include "messages/format.h"
#include "messages/msgtable.h"
#include "product/mbfmt1/mbfmt1.h"

// Nothing clears an option's set mark, so a second parse in the same process would still find
// these two set.
cliParm cliParmSilentOption("-q", "\t\t\tSilent mode.  No message boxes only stderr", 1);
cliParm cliParmUsageOption("-?", "\t\t\tPrint this usage", 1);

namespace {

constexpr int kUsageIndent = 4;

bool IsPrefixChar(char c) { return c == '-' || c == '/'; }

// Reads a decimal integer the way the C library's atoi does (leading white
// space, an optional sign, digits up to the first non-digit, none read as
// 0), but saturating instead of overflowing.
long long ReadInteger(const char* text) {
  while (*text != '\0' && mbfmt_isspace(static_cast<unsigned char>(*text)) != 0) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  long long magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    // Digits are dropped once the magnitude reaches LLONG_MAX / 10, so the product cannot
    // overflow: 23 nines read as 999999999999999999. The result is then inexact, but checkValue
    // only asks whether it is below 1.
    if (magnitude < LLONG_MAX / 10) magnitude = magnitude * 10 + (*text - '0');
  }
  return negative ? -magnitude : magnitude;
}

// True for an empty string as well, which is why a numeric option accepts an empty value.
bool IsAllZeros(const char* text) { return text[std::strspn(text, "0")] == '\0'; }

bool IsAllowed(const char* value, const char* const* allowedValues) {
  for (const char* const* allowed = allowedValues; *allowed != nullptr; ++allowed) {
    if (std::strcmp(value, *allowed) == 0) return true;
  }
  return false;
}

}  // namespace

// --- cliParm ---------------------------------------------------------------

cliParm::cliParm(const char* flags, const char* description, int noValue)
    : names_(std::strlen(flags) + 2, '\0'), description_(description) {
  // At most strlen(flags) characters go into the zero-filled buffer, so two '\0' remain: one ends
  // the last name, the other the list. "-a|/alpha| b c" becomes a, alpha and bc, since prefix
  // characters and blanks are dropped wherever they stand.
  size_t length = 0;
  for (const char* c = flags; *c != '\0'; ++c) {
    if (IsPrefixChar(*c) || *c == ' ') continue;
    names_[length++] = *c == '|' ? '\0' : *c;
  }
  takesValue = noValue != 0 ? 0 : 1;
}

void cliParm::setValue(const char* value) {
  value_ = value;
  flags_ |= kSetBit;
}

void cliParm::setRequired(int required) {
  if (required != 0) flags_ |= kRequiredBit;
}

int cliParm::matches(const char* word, int isFlagWord, int* expectsValue) const {
  if (isFlagWord == 0) return 0;
  for (const char* name = names_.data(); *name != '\0'; name += std::strlen(name) + 1) {
    if (std::strcmp(name, word) == 0) {
      *expectsValue = takesValue;
      return 1;
    }
  }
  return 0;
}

// Call only on a set option, since value_ is dereferenced without a test. Problems in the value
// itself are reported before a missing partner.
int cliParm::checkValue(std::optional<std::string>& errorText) const {
  const char* value = value_->c_str();
  // ReadInteger gives 0 for both "0" and "abc", and the zeros test tells them apart: "0" passes,
  // "abc" and "-1" fail, and "8080abc" passes as 8080.
  const bool badNumber = numericCheck == 1 && !IsAllZeros(value) && ReadInteger(value) < 1;
  const bool notAllowed = allowedValues != nullptr && !IsAllowed(value, allowedValues);
  const bool breaksLine = singleLine == 1 && std::strpbrk(value, "\r\n") != nullptr;
  if (secret == 1 && (badNumber || notAllowed || breaksLine)) {
    errorText = qx::Format(qx::CatalogText(MSG_INVALID_SECRET_VALUE), firstName());
    return MSG_INVALID_SECRET_VALUE;
  }
  if (badNumber || notAllowed || breaksLine) {
    errorText = qx::Format(qx::CatalogText(MSG_INVALID_FLAG), value);
    return MSG_INVALID_FLAG;
  }
  if (requiredWith != nullptr && requiredWith->isSet() == 0) {
    errorText = qx::Format(qx::CatalogText(MSG_REQUIRED_WITH), requiredWith->firstName(), firstName());
    return MSG_REQUIRED_WITH;
  }
  return 0;
}

int cliParm::check(std::optional<std::string>& errorText) const {
  if (isSet() != 0) return checkValue(errorText);
  const bool required = (flags_ & kRequiredBit) != 0;
  if (required && (requiredWith == nullptr || requiredWith->isSet() != 0)) {
    errorText = qx::Format(qx::CatalogText(MSG_REQUIRED_FLAG), firstName());
    return MSG_REQUIRED_FLAG;
  }
  return 0;
}

void cliParm::printUsage(int indent) const {
  std::string line = qx::Format("%*s", indent, "");
  for (const char* name = names_.data(); *name != '\0'; name += std::strlen(name) + 1) {
    if (name != names_.data()) line += "|";
    line += qx::Format("-%s ", name);
  }
  qx::PrintOutput("%s%s\n", line.c_str(), description_);
}

// --- cliParmParser ---------------------------------------------------------

cliParmParser::cliParmParser(cliParm** table) : cliParmParser(table, cliParmSilentOption, cliParmUsageOption) {}

cliParmParser::cliParmParser(cliParm** table, cliParm& silentOption, cliParm& usageOption)
    : table_(table), silentOption_(silentOption), usageOption_(usageOption) {}

std::vector<int> cliValuePositions(const std::vector<std::string>& args, const std::vector<std::string>& names) {
  std::vector<int> positions;
  for (std::size_t i = 1; i + 1 < args.size(); ++i) {
    const std::string& word = args[i];
    if (word.size() < 2 || !IsPrefixChar(word[0])) continue;
    for (const std::string& name : names) {
      if (word.compare(1, std::string::npos, name) == 0) positions.push_back(static_cast<int>(i + 1));
    }
  }
  return positions;
}

std::string cliProgramName(const char* path) {
  const char* base = path;
  for (const char* c = path; *c != '\0'; ++c) {
    if (*c == '\\' || *c == '/') base = c + 1;
  }
  const char* dot = std::strrchr(base, '.');
  return std::string(base, dot != nullptr ? static_cast<size_t>(dot - base) : std::strlen(base));
}

void cliParmParser::parse(int argc, char** argv) {
  if (argc <= 0 || argv == nullptr) return;
  programName_ = argv[0] != nullptr ? cliProgramName(argv[0]) : std::string();
  // finishParse is triggered by the last word, so with only argv[0] no check takes place and
  // parseOk stays 1.
  for (int i = 1; i < argc; ++i) processArg(argv[i], i == argc - 1 ? 1 : 0);
}

void cliParmParser::processArg(const char* word, int isLastWord) {
  if (pendingOption_ != nullptr) {
    // Whatever it looks like, the word is the pending option's value.
    pendingOption_->setValue(word);
    pendingOption_ = nullptr;
  } else {
    processOptionWord(word);
  }
  if (isLastWord != 0) finishParse();
}

cliParm* cliParmParser::optionFor(const char* word, int* expectsValue) const {
  const int isFlagWord = IsPrefixChar(word[0]) ? 1 : 0;
  const char* name = isFlagWord != 0 ? word + 1 : word;
  if (silentOption_.matches(name, isFlagWord, expectsValue) != 0) return &silentOption_;
  if (usageOption_.matches(name, isFlagWord, expectsValue) != 0) return &usageOption_;
  return findOption(name, isFlagWord, expectsValue);
}

int cliParmParser::sees(const cliParm& option, int argc, char** argv) const {
  // Plays the part of pendingOption_: the word after a value-taking option is skipped, so in "-m
  // -q" the -q is the value of -m and is not seen.
  bool valueNext = false;
  for (int i = 1; i < argc && argv != nullptr; ++i) {
    if (valueNext || argv[i] == nullptr) {
      valueNext = false;
      continue;
    }
    int expectsValue = 0;
    const cliParm* found = optionFor(argv[i], &expectsValue);
    if (found == &option) return 1;
    valueNext = found != nullptr && expectsValue != 0;
  }
  return 0;
}

void cliParmParser::processOptionWord(const char* word) {
  // Counted first and taken back for -q and -?, so an unknown word still counts and keeps -? from
  // standing alone.
  ++argCount;
  const char* name = IsPrefixChar(word[0]) ? word + 1 : word;
  int expectsValue = 0;
  cliParm* option = optionFor(word, &expectsValue);
  if (option == &silentOption_) {
    silentOption_.setValue(name);
    qx_silent = 1;
    --argCount;
  } else if (option == &usageOption_) {
    --argCount;
    usageOption_.setValue(name);
  } else if (option != nullptr) {
    if (expectsValue != 0) {
      // If no word follows, the option stays unset, and a required one is then reported as
      // missing: "-Z yes -m" fails on -m.
      pendingOption_ = option;
    } else {
      // A switch stores its own name without the prefix as its value: "deconfig" for "/deconfig".
      option->setValue(name);
    }
  } else if (!errorText_) {
    fail(qx::Format(qx::CatalogText(MSG_INVALID_FLAG), name));
  }
}

cliParm* cliParmParser::findOption(const char* name, int isFlagWord, int* expectsValue) const {
  for (cliParm** option = table_; *option != nullptr; ++option) {
    if ((*option)->matches(name, isFlagWord, expectsValue) != 0) return *option;
  }
  return nullptr;
}

void cliParmParser::finishParse() {
  if (usageOption_.isSet() != 0) {
    // The listing clears parseOk without setting an error text, which lets a caller tell it from
    // an error.
    if (argCount == 0) {
      printUsage();
      parseOk = 0;
    } else if (!errorText_) {
      fail(qx::Format(qx::CatalogText(MSG_NO_OTHER_FLAGS), usageOption_.firstName()));
    }
  } else if (argCount != 0) {
    // Not reached when argCount is 0, so no words at all, or -q alone, pass even if a required
    // option is missing.
    checkOptions();
  }
}

void cliParmParser::checkOptions() {
  // Table order, not word order, decides which problem is reported. The loop stops on errorText_,
  // so an override of check must fill it whenever it returns nonzero.
  for (cliParm** option = table_; *option != nullptr && !errorText_; ++option) {
    if ((*option)->check(errorText_) != 0) parseOk = 0;
  }
}

void cliParmParser::printUsage() const {
  qx::PrintOutput("\nUsage:  %s   options\n", programName_.c_str());
  qx::PrintOutput("\nOptions:\n");
  usageOption_.printUsage(kUsageIndent);
  silentOption_.printUsage(kUsageIndent);
  for (cliParm** option = table_; *option != nullptr; ++option) (*option)->printUsage(kUsageIndent);
}

// Overwrites any earlier text, so callers test errorText_ first to keep the first problem.
void cliParmParser::fail(std::string text) {
  errorText_ = std::move(text);
  parseOk = 0;
}
