// Command-line options: `cliParm` is one option, `cliParmParser` walks the
// argument words against a table of options, stores the values, validates
// them after the last word and builds one error text for the first problem.
// Options are written with a leading "-" or "/"; the parser adds the silent
// option "-q" (sets qx_silent) and the usage option "-?" to every program.
//
// Result convention: cliParm::check gives the catalog number of the failing
// message, or 0 when the option is fine; matches gives 1 on a match.
#pragma once

#include <optional>
#include <string>
#include <vector>

class cliParm {
 public:
  // `flags`: the option's names, each with a leading "-" or "/", separated by
  // "|" ("-m"). `description` is kept by reference: a constant text.
  cliParm(const char* flags, const char* description, int noValue);
  virtual ~cliParm() = default;
  cliParm(const cliParm&) = delete;
  cliParm& operator=(const cliParm&) = delete;

  // Validates the option after parsing; on a problem writes the formatted
  // message to `errorText` and returns its catalog number.
  virtual int check(std::optional<std::string>& errorText) const;
  // The usage line: `indent` blanks, "-name " per name, the description.
  virtual void printUsage(int indent) const;
  // 1 when `word` (its "-" or "/" already dropped) is one of the names and it
  // was written as a flag; `*expectsValue` then receives takesValue.
  virtual int matches(const char* word, int isFlagWord, int* expectsValue) const;

  void setValue(const char* value);
  int isSet() const { return (flags_ & kSetBit) != 0 ? 1 : 0; }
  void setRequired(int required);
  // The last value stored, or nullptr when the option was never set.
  const char* getValue() const { return value_ ? value_->c_str() : nullptr; }
  const char* firstName() const { return names_.data(); }

  // When present (ended by nullptr), a set value must equal one of them.
  const char* const* allowedValues = nullptr;
  // When present: this option set needs that one set, and this option's
  // required mark applies only when that one is set.
  cliParm* requiredWith = nullptr;
  int takesValue = 1;
  // 1: a set value must be all "0" characters or read as an integer >= 1.
  int numericCheck = 0;
  // 1: a set value must not hold a line break (it becomes one line of a
  // stanza file, where a break would start lines of its own).
  int singleLine = 0;
  // 1: the value is a secret: a refusal names the option, never the value.
  int secret = 0;

 private:
  static constexpr int kSetBit = 1;
  static constexpr int kRequiredBit = 2;

  int checkValue(std::optional<std::string>& errorText) const;

  // Each name ended by '\0', the list ended by an empty name.
  std::vector<char> names_;
  std::optional<std::string> value_;
  int flags_ = 0;
  const char* description_;
};

class cliParmParser {
 public:
  // `table` ends with nullptr and is not owned. Tests may hand in their own
  // silent and usage options; programs use the process-wide ones.
  explicit cliParmParser(cliParm** table);
  cliParmParser(cliParm** table, cliParm& silentOption, cliParm& usageOption);
  virtual ~cliParmParser() = default;
  cliParmParser(const cliParmParser&) = delete;
  cliParmParser& operator=(const cliParmParser&) = delete;

  // `argv[0]` is the program's path; every later word is processed.
  void parse(int argc, char** argv);
  void processArg(const char* word, int isLastWord);
  // 1 when parsing these words would meet `option` as an option word (not as
  // the value of another option), by the rules of parse; changes nothing.
  // Lets a program decide before the parse what the parse will see (-q, -?).
  int sees(const cliParm& option, int argc, char** argv) const;
  // The first problem of this parse, owned by the parser; nullptr when none.
  const char* getErrorText() const { return errorText_ ? errorText_->c_str() : nullptr; }
  const std::string& programName() const { return programName_; }

  // Option words seen, not counting value words, -q and -?.
  int argCount = 0;
  // Goes from 1 to 0 on any error and after the usage listing.
  int parseOk = 1;

 private:
  void processOptionWord(const char* word);
  cliParm* findOption(const char* name, int isFlagWord, int* expectsValue) const;
  // The option an option word names (the parser's own first), nullptr for
  // none; `*expectsValue` is 1 when the next word is its value.
  cliParm* optionFor(const char* word, int* expectsValue) const;
  void finishParse();
  void checkOptions();
  void printUsage() const;
  void fail(std::string text);

  std::string programName_;
  std::optional<std::string> errorText_;
  cliParm** table_;
  cliParm* pendingOption_ = nullptr;
  cliParm& silentOption_;
  cliParm& usageOption_;
};

// The parser's own options, shared by every parse of the process.
extern cliParm cliParmSilentOption;
extern cliParm cliParmUsageOption;

// The positions in `args` (the program first) of the words that follow an
// option word naming one of `names` ("m" for "-m" or "/m"): where that
// option's value sits, as parse takes it.
std::vector<int> cliValuePositions(const std::vector<std::string>& args, const std::vector<std::string>& names);

// The name shown by the usage listing: what follows the last "\" or "/" of
// the program's path, without the extension of that last part.
std::string cliProgramName(const char* path);
