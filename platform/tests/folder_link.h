// Links to folders for tests of code that must never follow one: the test
// makes the link the way this system lets an unprivileged user make it.
#pragma once

#include <string>
#include <vector>

namespace platform::testonly {

// Makes `link`, a new link to the existing folder `target`; false when this
// system gives an unprivileged test no way to make one.
bool MakeFolderLink(const std::string& target, const std::string& link);
// Removes the link itself (true when there is none left); never what it
// leads to.
bool RemoveFolderLink(const std::string& link);

// Links made for one test and removed when it ends, so that the test's
// folders are cleaned up without following them (a link some systems cannot
// delete on their own would otherwise lead the cleanup into its target).
class FolderLinks {
 public:
  FolderLinks() = default;
  FolderLinks(const FolderLinks&) = delete;
  FolderLinks& operator=(const FolderLinks&) = delete;
  ~FolderLinks() {
    for (const std::string& link : links_) RemoveFolderLink(link);
  }
  bool Make(const std::string& target, const std::string& link) {
    links_.push_back(link);
    return MakeFolderLink(target, link);
  }

 private:
  std::vector<std::string> links_;
};

}  // namespace platform::testonly
