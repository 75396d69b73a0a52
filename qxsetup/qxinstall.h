// The product's registry view, the component's installation state and the
// verbose switch.
//
// Result convention: SetConfiguredState and RecordConfiguredState give 1 for
// success and 0 for failure; GetConfiguredState folds the state to 1 ("Yes"), 2 ("Working") or
// 0 (anything else, or nothing stored).
#pragma once

#include "platform/registry.h"

// The registry view the product's installer wrote its keys into: the one
// that holds the runtime key (platform::registry::ViewHolding). A run asks
// once, at start-up, keeps the answer in its state and hands it to every
// reader and writer of a product key (runtime key, server key), so that all
// of them use the same view.
platform::registry::View FindProductView();

// Writes the text as the "Configured" value of the server key (never
// created), in the product's view.
int SetConfiguredState(const char* text, platform::registry::View registryView);

// The same write, said when it fails: message 248 names the state that could
// not be recorded and the system's reason. A caller that goes on as if the
// state were recorded would report as done what the next run cannot see.
int RecordConfiguredState(const char* text, platform::registry::View registryView);

// Reads and folds the "Configured" value of the given product key, in the
// product's view.
int GetConfiguredState(const char* keyPath, platform::registry::View registryView);

// 1 when the folder named by TEMP holds "qx_verbose" as a regular file,
// reached without a link, of this account or the system (see
// platform::files::IsTrustedRegularFile), else 0. The file is never opened:
// only its kind and owner are looked at, afresh at every call.
int IsVerboseMode(void);
