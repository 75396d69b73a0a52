// Single-value lookups in the runtime's stanza files, and the turning of a
// distinguished name into a dotted domain.
#pragma once

#include <cstddef>

// A new copy of the value of `entry` in `stanza` of the stanza file at
// `path`, released by the caller with free(). An entry written without a
// value gives an empty text. nullptr when the path is nullptr, the file cannot
// be opened, the stanza or entry is missing, or a format error stops the
// search; none of these is reported. When the copy cannot be allocated the
// process shows an error box and aborts.
char* qxconf_get_value(const char* path, const char* stanza, const char* entry);

// "dc=alpha,dc=beta" gives "alpha.beta.": each comma-separated component
// without its first three characters, followed by ".", stopping at the first
// component of three characters or fewer. Consecutive commas count as one.
// `*domain` receives a new text released with free(); it is left untouched
// when `name` is nullptr or memory is exhausted, so callers preset it.
void qxconf_dn_to_domain(const char* name, char** domain);

// The allocator of the copies handed out above; tests put a failing one in
// place to reach the out-of-memory path. nullptr restores malloc.
using QxconfAllocator = void* (*)(size_t size);
void qxconf_set_allocator(QxconfAllocator allocator);
