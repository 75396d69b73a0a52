// The entry points that mark the server component's installation state around
// its configuration entries.
//
// Result convention: both give 0 for success and 1 for failure. qxweb_config
// fails when the state "Working" could not be recorded (then no entry is
// set) or any entry failed; qxweb_unconfig when the state "No" could not be
// recorded. Every failure is reported (a state write by message 248).
#pragma once

#include "platform/registry.h"

// Records the installation state "Working" (in the product's view) and, once
// it is recorded, sets the server's configuration entries (RunServerEntries, same
// arguments): every entry is tried even after one failed, so the report
// names them all.
int qxweb_config(const char* runtimeDir, const char* serverDir, const char* docRoot, int httpAllowed,
                 const char* httpPort, int httpsAllowed, const char* httpsPort, const char* confFile,
                 platform::registry::View registryView);

// Records the installation state "No" (in the product's view) unless
// `keepState` is non-zero. The host name and runtime directory are accepted
// for the callers' sake and not used.
int qxweb_unconfig(const char* hostName, const char* runtimeDir, int keepState, platform::registry::View registryView);
