// The product's message catalog library (our stand-in keeps its names).
// Texts are narrow byte strings.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// One record of a program's built-in message table: number and default text.
// The table ends with the record (0, NULL).
typedef struct win32_msg_rec {
  int number;
  const char* text;
} win32_msg_rec;

// Opens the catalog `name` (found through the message path init_nlspath
// prepared) with `count` records of built-in defaults. The table holds the
// numbers 1 to 251 in order, one record each, and the end record: `count` is
// 252. -1 when the table has another count or layout, or a catalog file
// exists but cannot be read or is corrupt; a missing file is no error: the
// built-in texts are used.
int win32_catopen(const char* name, int count, const win32_msg_rec* table);

// The text of message `number`: the catalog's when it has one, else the
// built-in default. Never NULL for a number of the table. A text stays valid
// until win32_catclose. The product's library does not check a catalog
// text's conversions: callers fetch through qx::CatalogText, which does.
const char* win32_catgets(int number);

void win32_catclose(void);

#ifdef __cplusplus
}
#endif
