// Who may read a file, by what the system says of the file itself: for the
// tests of files that hold secrets.
#pragma once

#include <optional>
#include <string>

namespace platform::testonly {

// True when only the system and administrators may read the file. Linux: a
// regular file (no link) of the running user with mode 0600; Windows: a
// protected access list (nothing inherited) granting full control to SYSTEM
// and the Administrators and nothing to anyone else, read back with
// GetSecurityInfo. Otherwise false, with `*why` saying what differs. An empty
// optional when the system cannot tell: it does not keep the access list a
// file was given (Wine on most host file systems answers from the host's
// permission bits), found by giving a probe file beside `path` the same list.
std::optional<bool> OnlyAdministratorsMayRead(const std::string& path, std::string* why);

}  // namespace platform::testonly
