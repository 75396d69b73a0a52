// The product's registry view, the component's installation state and the
// verbose switch.
//
// Result convention: SetConfiguredState gives 1 for success and 0 for
// failure; GetConfiguredState folds the state to 1 ("Yes"), 2 ("Working") or
// 0 (anything else, or nothing stored).
#pragma once

#include "platform/registry.h"

// The registry view the product's installer wrote its keys into: the
// program's own view when it holds the runtime key, else the other view when
// that one does, else the own view. A run decides it once, at start-up, and
// remembers it, so that every product key of the run (runtime key, server
// key) is read and written in the same view.
platform::registry::View SelectProductView();

// The view decided by SelectProductView; the own view before that.
platform::registry::View ProductView();

// Writes the text as the "Configured" value of the server key (never
// created), in the product's view.
int SetConfiguredState(const char* text);

// Reads and folds the "Configured" value of the given product key, in the
// product's view.
int GetConfiguredState(const char* keyPath);

// 1 when the file "qx_verbose" can be opened for reading in the folder named
// by TEMP, else 0. Looked up afresh at every call.
int IsVerboseMode(void);
