/*
 * Picks the deletions out of a flat list of source and target pairs, and separately reduces a list
 * of paths to those not yet pending.
 */
#include "platform/common/pending_deletes.h"

#include <unordered_set>

namespace platform::files::detail {

namespace {

constexpr std::string_view kNtPrefix = "\\??\\";

}  // namespace

std::vector<std::string> PendingDeletions(const std::vector<std::string>& operations) {
  std::vector<std::string> deletions;
  // A last source without a target is ignored, so i + 1 stays in range.
  for (size_t i = 0; i + 1 < operations.size(); i += 2) {
    if (!operations[i + 1].empty()) continue;
    std::string_view source = operations[i];
    if (source.substr(0, kNtPrefix.size()) == kNtPrefix) source.remove_prefix(kNtPrefix.size());
    deletions.emplace_back(source);
  }
  return deletions;
}

// A set rather than a search of the list: a folder planted full of entries
// makes both lists long.
std::vector<std::string> NotYetPending(const std::vector<std::string>& paths, const std::vector<std::string>& pending,
                                       const std::function<std::string(const std::string&)>& sameForm) {
  std::unordered_set<std::string> known;
  for (const std::string& path : pending) known.insert(sameForm(path));
  std::vector<std::string> fresh;
  for (const std::string& path : paths) {
    // The insert fails for a form already known, which also drops repeats within `paths`; the
    // result keeps the caller's spelling, not the compared form.
    if (known.insert(sameForm(path)).second) fresh.push_back(path);
  }
  return fresh;
}

}  // namespace platform::files::detail
