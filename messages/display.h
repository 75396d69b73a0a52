// Showing a message to the user, and the process-wide silent flag.
#pragma once

#include <string>

// Set to 1 by the option parser when it meets -q, or before the parse by
// SetSilentFromArguments; never reset.
extern int qx_silent;

// Sets the silent flag when "-q" stands on the command line as an argument
// of its own, so that a failure found before the parse never waits on a box
// in an unattended run. The parse itself is not affected.
void SetSilentFromArguments(int argc, char** argv);

// Writes "\n%s\n" with the text to standard error and, unless the silent flag
// is set, shows a warning box captioned with message 35, and waits for it.
void display_message(const char* text);

// The diagnostic box of verbose mode: no owner, caption "debug", OK,
// information icon, topmost. Shown only when `verbose` is non-zero.
void ShowDiagnosticBox(int verbose, const char* text);
