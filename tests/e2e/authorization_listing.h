// The server's authorization objects as the management server holds them,
// per user registry: what a configuration adds to a fresh installation's
// database, and what stays after the deconfiguration.
#pragma once

#include <string>

namespace e2e {

// Expects `listing` (qx-sandbox authz list) to be the `fresh` listing of a
// sandbox made with `createArgs` (its server on `host`) plus exactly the shared objects a
// configuration makes and, when `serverConfigured`, the server's own ones.
// Every line missing and every line too many is named.
void ExpectAuthorizationObjects(const std::string& listing, const std::string& fresh, const std::string& createArgs,
                                const std::string& host, bool serverConfigured);

}  // namespace e2e
