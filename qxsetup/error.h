// Printing the system's text for a Windows error code.
#pragma once

#include <string>

// Writes the label with " %s()....\n" to standard output and the system's
// text with "  %s\n" to standard error, flushing both; prints nothing when
// the system has no text for the code.
void PrintSystemError(const char* label, unsigned long code);

// The same, but the system's text names `insert` (the program or object the
// failed call was about) where the label would not tell a reader what to fix.
void PrintSystemError(const char* label, unsigned long code, const char* insert);

// The system's text for the code as one line (no line end), its inserts
// naming `insert`; message 238 with the number when the system has none.
std::string SystemErrorReason(unsigned long code, const std::string& insert);
