/* Locale formatting in the "C" locale. The function names are this library's
   own: callers reach them by ordinal. */
#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "record.h"

/* The result is vsnprintf's: the length the full text needs, not what was stored. With size 4,
   "hello" leaves "hel" and a terminator in the buffer and gives 5, so a result of size or more
   means the text was cut. */
int format_to_buffer(char* buffer, size_t size, const char* format, ...) {
  record_call("mbfmt1 75");
  va_list args;
  va_start(args, format);
  const int length = vsnprintf(buffer, size, format, args);
  va_end(args);
  return length;
}

int format_to_stream(FILE* stream, const char* format, ...) {
  record_call("mbfmt1 74");
  va_list args;
  va_start(args, format);
  const int length = vfprintf(stream, format, args);
  va_end(args);
  return length;
}

int format_to_stdout(const char* format, ...) {
  record_call("mbfmt1 73");
  va_list args;
  va_start(args, format);
  const int length = vprintf(format, args);
  va_end(args);
  return length;
}

int lower_case(int c) {
  record_call("mbfmt1 55");
  /* The cast keeps the argument in the range tolower accepts: a char of -28 arrives as 228. */
  return tolower((unsigned char)c);
}

int is_white_space(int c) {
  record_call("mbfmt1 27");
  /* isspace may give any non-zero value for a match; callers get exactly 1 or 0. */
  return isspace((unsigned char)c) ? 1 : 0;
}

int compare_with_yes(const char* text) {
  record_call("mbfmt1 195");
  /* Zero means equal, as with strcmp, and case counts: "yes" does not match. */
  return strcmp(text, "Yes");
}
