// Links to folders for tests of code that must never follow one: the test
// makes the link the way this system lets an unprivileged user make it.
#pragma once

#include <string>

namespace platform::testonly {

// Makes `link`, a new link to the existing folder `target`; false when this
// system gives an unprivileged test no way to make one.
bool MakeFolderLink(const std::string& target, const std::string& link);

}  // namespace platform::testonly
