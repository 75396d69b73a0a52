/* Message initialisation: nothing to prepare; no localised texts. */
#include "record.h"

int init_nlspath(void) {
  record_call("ptlnote init_nlspath");
  return 0;
}

int ptlnote_init(const char* program_name) {
  (void)program_name;
  record_call("ptlnote ptlnote_init");
  return 0;
}

const char* qx_i18n_msg(unsigned long id, const char* default_text) {
  (void)id;
  record_call("ptlnote qx_i18n_msg");
  return default_text;
}
