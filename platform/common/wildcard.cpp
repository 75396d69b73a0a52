/*
 * Matches a name against a pattern without regard to letter case, first with the whole pattern and
 * then, if that fails, without a trailing ".*".
 */
#include "platform/common/wildcard.h"

#include <cctype>

namespace platform {

namespace {

bool SameLetter(char a, char b) {
  // tolower is undefined for negative values other than EOF, hence the casts.
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Classic two-pointer glob match with backtracking to the last "*".
bool GlobMatch(std::string_view pattern, std::string_view name) {
  size_t p = 0;
  size_t n = 0;
  size_t starP = std::string_view::npos;
  size_t starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || SameLetter(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      // Lets the last star take one more character and retries from there: "a*bc" on "abbc" fails
      // at the second "b", then matches with the star holding the first.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  if (GlobMatch(pattern, name)) return true;
  constexpr std::string_view kAnyExtension = ".*";
  if (pattern.size() >= kAnyExtension.size() &&
      pattern.substr(pattern.size() - kAnyExtension.size()) == kAnyExtension) {
    // "report.*" needs a dot in the first pass; cut to "report" it also matches the bare name.
    return GlobMatch(pattern.substr(0, pattern.size() - kAnyExtension.size()), name);
  }
  return false;
}

}  // namespace platform
