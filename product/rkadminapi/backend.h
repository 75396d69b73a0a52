// Where the stand-in administration library keeps its state and whom it asks:
// the sandbox's authorization database, changed one call at a time under the
// database's lock and only while the stand-in management server answers; the
// management server, which checks logins.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "product/rkadminapi/store/authzdb.h"

namespace rkadmin {

// What qxadmin_response_getreason gives for the response of a failed call.
enum Reason : int {
  kNone = 0,
  kExists = 1,  // the object or membership already exists
  kNotFound = 2,
  kUnavailable = 3,  // the management server does not answer
  kRefused = 4,      // wrong user or password
  kInvalid = 5,      // a missing or unusable argument
  kStorage = 6,      // the database cannot be read or written
};

// A call's result: `value` is what the call returns (1 for success), the
// message goes into its response.
struct Outcome {
  int value = 1;
  Reason reason = kNone;
  std::string message;
  bool changed = false;  // the database must be written back
};

Outcome Success(bool changed);
Outcome Failure(Reason reason, std::string message);

// The sandbox folder: QX_SANDBOX, else the parent of the runtime's
// installation folder. Empty optional when neither is known.
std::optional<std::string> FindSandbox();

// Success when the sandbox's management server accepts a connection.
Outcome CheckManager(const std::string& root);

// Success when the sandbox's management server accepts the login; kRefused
// when it refuses it (a missing user or password is refused without asking,
// but only while the server answers), kUnavailable when it does not answer.
Outcome CheckLogin(const std::string& root, const char* user, const char* password);

// Runs `change` on the current database (a missing one is a failure: the
// product's management server always has its database) and writes the database back when the outcome says it changed.
// The write replaces the file whole, so a writer that dies leaves the old or the new database.
Outcome Apply(const std::string& root, const std::function<Outcome(authz::Database&)>& change);

}  // namespace rkadmin
