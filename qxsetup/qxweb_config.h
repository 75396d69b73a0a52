// The entry points that mark the server component's installation state around
// its configuration entries.
//
// Result convention: both always give 0; a failed registry write or tool run
// does not change that (tool failures are reported on standard error).
#pragma once

// Records the installation state "Working", then sets the server's
// configuration entries (RunServerEntries, same arguments).
int qxweb_config(const char* runtimeDir, const char* serverDir, const char* docRoot, int httpAllowed,
                 const char* httpPort, int httpsAllowed, const char* httpsPort, const char* confFile);

// Records the installation state "No" unless `keepState` is non-zero. The
// host name and runtime directory are accepted for the callers' sake and not
// used.
int qxweb_unconfig(const char* hostName, const char* runtimeDir, int keepState);
