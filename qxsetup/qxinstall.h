// The component's installation state and the verbose switch.
//
// Result convention: SetConfiguredState gives 1 for success and 0 for
// failure; GetConfiguredState folds the state to 1 ("Yes"), 2 ("Working") or
// 0 (anything else, or nothing stored).
#pragma once

// Writes the text as the "Configured" value of the server key (never created).
int SetConfiguredState(const char* text);

// Reads and folds the "Configured" value of the given key.
int GetConfiguredState(const char* keyPath);

// 1 when the file "qx_verbose" can be opened for reading in the folder named
// by TEMP, else 0. Looked up afresh at every call.
int IsVerboseMode(void);
