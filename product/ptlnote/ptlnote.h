// The product's message initialisation library (our stand-in keeps its names).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Prepares the message path (NLSPATH) the catalog library searches; 0 means
// success.
int init_nlspath(void);

// Registers the program's name for localised texts; the result is not used.
int ptlnote_init(const char* program_name);

// The localised text of message `id`, or `default_text` when none is known.
// The result stays valid for the life of the process.
const char* qx_i18n_msg(unsigned long id, const char* default_text);

#ifdef __cplusplus
}
#endif
