// The product's locale formatting library (our stand-in keeps one name per
// ordinal the programs import).
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

// printf-style formatting into a buffer (ordinal 75), to a stream (74) and to
// standard output (73). Results as snprintf/fprintf/printf.
int mbfmt_snprintf(char* buffer, size_t size, const char* format, ...);
int mbfmt_vsnprintf(char* buffer, size_t size, const char* format, va_list args);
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
