// Stand-in for the product's message initialisation library.
#include "product/ptlnote/ptlnote.h"

extern "C" {

int init_nlspath(void) { return 0; }

int ptlnote_init(const char* /*program_name*/) { return 0; }

const char* qx_i18n_msg(unsigned long /*id*/, const char* default_text) { return default_text; }

}  // extern "C"
