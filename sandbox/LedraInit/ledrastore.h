// The sandbox's single sign-on store (DIR/manager/ledra.db): one line per
// registered daemon, "<daemon name>\t<entry DN>". The file's existence stands
// for the single sign-on database itself.
#pragma once

#include <string>

namespace ledra {

// The tool's exit codes.
enum ExitCode : int {
  kSuccess = 0,
  kInvalidParameters = 1,
  kNoLdapConnection = 2,
  kNotAuthorized = 3,
  kObjectExists = 4,
  kObjectNotFound = 5,
  kNoLedraDatabase = 6,
  kNoSuffix = 7,
  kDatabaseExists = 8,
  kUnrecoverable = 9,
  kCannotGetConnection = 10,
  kNotLedraUser = 11,
};

// Adds the daemon. With `createDatabase` a missing store is created (kSuccess);
// an existing one answers kDatabaseExists once the daemon is added. Without
// it a missing store is kNoLedraDatabase. kObjectExists when the daemon is
// already registered.
int RegisterDaemon(const std::string& storePath, const std::string& daemon, const std::string& entryDn,
                   bool createDatabase);

// Removes the daemon: kObjectNotFound when it is not registered,
// kNoLedraDatabase when there is no store.
int RemoveDaemon(const std::string& storePath, const std::string& daemon);

}  // namespace ledra
