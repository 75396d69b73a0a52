// The product's locale formatting library. It exports these six functions by
// ordinal only (the numbers below); the names are ours.
#pragma once

#include <stddef.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

// printf-style formatting into a buffer (ordinal 75), to a stream (74) and to
// standard output (73). Results as snprintf/fprintf/printf. There is no
// va_list form. The stream is the C runtime's FILE, shared with the programs.
int mbfmt_snprintf(char* buffer, size_t size, const char* format, ...);
int mbfmt_fprintf(FILE* stream, const char* format, ...);
int mbfmt_printf(const char* format, ...);

// Lower-cases one character (55) and tests one for white space (27).
int mbfmt_tolower(int c);
int mbfmt_isspace(int c);

// Compares a text with "Yes"; 0 on equality (195). Letter case counts.
int mbfmt_cmp_yes(const char* text);

#ifdef __cplusplus
}
#endif
