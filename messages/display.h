// Showing a message to the user, and the process-wide silent flag.
#pragma once

#include <string>

// Set to 1 by the option parser when it meets -q, or before the parse by a
// program that asked the parser whether it will (cliParmParser::sees);
// never reset.
extern int qx_silent;

// Writes "\n%s\n" with the text to standard error and, unless the silent flag
// is set, shows a warning box captioned with message 35, and waits for it.
void display_message(const char* text);

// The diagnostic box of verbose mode: no owner, caption "debug", OK,
// information icon, topmost. Shown only when `verbose` is non-zero.
void ShowDiagnosticBox(int verbose, const char* text);
