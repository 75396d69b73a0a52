/* Message catalog: no catalog file; every text is the caller's default. */
#include <stddef.h>

#include "record.h"

typedef struct {
  int number;
  const char* text;
} message_record;

static const message_record* defaults;
static int default_count;

int win32_catopen(const char* name, int count, const message_record* table) {
  (void)name;
  record_call("nlcat32 win32_catopen");
  /* Only the pointer is kept, so the table must stay alive until win32_catclose or the next open. */
  defaults = table;
  default_count = count;
  return 0;
}

const char* win32_catgets(int number) {
  record_call("nlcat32 win32_catgets");
  /* The search stops at the count or at the first entry without text, whichever comes first. With
     a repeated number the earlier entry wins. */
  for (int i = 0; defaults != NULL && i < default_count && defaults[i].text != NULL; ++i) {
    if (defaults[i].number == number) return defaults[i].text;
  }
  return "";
}

void win32_catclose(void) {
  record_call("nlcat32 win32_catclose");
  /* Lookups after this give "", because the search loop tests the pointer before the count. */
  defaults = NULL;
}
