// The list of deletions waiting for the next restart, as both systems keep
// it: PendingFileRenameOperations of the Session Manager key, pairs of a
// source ("\??\" and the path) and a target, an empty target meaning delete.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::files::detail {

constexpr const char* kSessionManagerKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const char* kPendingRenames = "PendingFileRenameOperations";

// The paths the list asks to delete (its pairs with an empty target),
// without the "\??\" prefix; a rename is no deletion.
std::vector<std::string> PendingDeletions(const std::vector<std::string>& operations);

// The paths that are not yet among `pending`, nor earlier among `paths`, in
// their order. Two paths are the same when `sameForm` gives the same text
// for them (the system's full form, say, where letter case does not count).
std::vector<std::string> NotYetPending(const std::vector<std::string>& paths, const std::vector<std::string>& pending,
                                       const std::function<std::string(const std::string&)>& sameForm);

}  // namespace platform::files::detail
