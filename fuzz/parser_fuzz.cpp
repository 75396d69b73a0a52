// The option parser over arbitrary command lines of both programs: the first
// byte picks the program, the rest is the argument words separated by line
// feeds, the first word being the program's path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "messages/msgtable.h"
#include "mfcmisc/cliParmParser.h"
#include "znweb_config/options.h"
#include "znweb_unconfig/options.h"

namespace {

using qxfuzz::Check;

// Bounds the work of one input: the 64th line feed opens a 65th, empty word, and splitting stops
// there.
constexpr size_t kMaxWords = 64;

// The list starts with one empty word, so the program path exists even for an input without bytes.
// "a\n\nb" gives "a", "" and "b": empty words are kept, because a real command line can hold them
// too.
std::vector<std::string> SplitWords(const uint8_t* data, size_t size) {
  std::vector<std::string> words(1);
  for (size_t i = 0; i < size && words.size() <= kMaxWords; ++i) {
    if (data[i] == '\n') {
      words.emplace_back();
    } else if (data[i] != '\0') {
      // Zero bytes are dropped, since argv words are C strings and would end there.
      words.back() += static_cast<char>(data[i]);
    }
  }
  return words;
}

void CheckOutcome(const cliParmParser& parser, cliParm** table, size_t wordCount) {
  Check(parser.parseOk == 0 || parser.parseOk == 1, "parseOk is 0 or 1");
  // Strictly less, because the first word is the program path and never an option.
  Check(parser.argCount >= 0 && static_cast<size_t>(parser.argCount) < wordCount, "argCount counts option words");
  Check(parser.programName().find_first_of("/\\") == std::string::npos, "program name has no folder");
  if (const char* text = parser.getErrorText()) {
    Check(parser.parseOk == 0, "an error text fails the parse");
    Check(std::string(text).rfind("\nError:  ", 0) == 0, "error texts come from the parser's messages");
  }
  // A command line without option words is left out: it may be accepted although single options
  // would fail their check.
  if (parser.parseOk == 1 && parser.argCount > 0) {
    std::optional<std::string> errorText;
    for (cliParm** option = table; *option != nullptr; ++option) {
      Check((*option)->check(errorText) == 0, "an accepted command line passes every check");
    }
  }
}

template <typename Options>
void ParseWith(void (*prepare)(Options&), const std::vector<std::string>& words) {
  // Built anew for each input, so option values parsed from one input do not reach the next.
  Options options;
  prepare(options);
  cliParm silent("-q", "\t\t\tSilent mode.  No message boxes only stderr", 1);
  cliParm usage("-?", "\t\t\tPrint this usage", 1);
  // argv needs writable characters and `words` is const, so the parser works on a copy. `storage`
  // must not change size after this, or the pointers in argv would dangle.
  std::vector<std::string> storage = words;
  std::vector<char*> argv;
  for (std::string& word : storage) argv.push_back(word.data());
  cliParmParser parser(options.table, silent, usage);
  parser.parse(static_cast<int>(argv.size()), argv.data());
  CheckOutcome(parser, options.table, words.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Opened once per process, on the first input, and left open for the later ones.
  static const bool catalogOpen = win32_catopen(kCatalogName, kMessageTableCount, qx_message_table) != -1;
  Check(catalogOpen, "the built-in catalog opens");
  // Without a first byte there is no program to pick, and size - 1 below would wrap around.
  if (size == 0) return 0;
  const std::vector<std::string> words = SplitWords(data + 1, size - 1);
  // An even byte picks the configuration program, an odd one the removal: '0' (48) and '1' (49)
  // make readable seeds.
  if (data[0] % 2 == 0) {
    ParseWith<ConfigOptions>(&PrepareConfigOptions, words);
  } else {
    ParseWith<UnconfigOptions>(&PrepareUnconfigOptions, words);
  }
  return 0;
}
