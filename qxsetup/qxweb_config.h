// The entry points that mark the server component's installation state around
// its configuration entries.
//
// Result convention: qxweb_config gives 0 when every entry was set and 1 when
// any failed (each failure reported on standard error); qxweb_unconfig always
// gives 0. A failed registry write is silent in both.
#pragma once

#include "platform/registry.h"

// Records the installation state "Working" (in the product's view), then
// sets the server's configuration entries (RunServerEntries, same
// arguments): every entry is tried even after one failed, so the report
// names them all.
int qxweb_config(const char* runtimeDir, const char* serverDir, const char* docRoot, int httpAllowed,
                 const char* httpPort, int httpsAllowed, const char* httpsPort, const char* confFile,
                 platform::registry::View registryView);

// Records the installation state "No" (in the product's view) unless
// `keepState` is non-zero. The host name and runtime directory are accepted
// for the callers' sake and not used.
int qxweb_unconfig(const char* hostName, const char* runtimeDir, int keepState, platform::registry::View registryView);
