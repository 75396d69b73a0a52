// Narrow registry access under HKEY_LOCAL_MACHINE, in the given registry view
// (the product's keys live in the product's view, see qxinstall.h).
//
// Result convention: the reader gives a heap string the caller releases with
// free(), or null; the writer gives 1 for success and 0 for failure.
#pragma once

#include "platform/registry.h"

// The value's data as a terminated string (whatever its registry type), or
// null when the key or value is missing or cannot be read. The key is opened
// for querying only.
char* GetRegistryStringA(const char* keyPath, const char* valueName, platform::registry::View view);

// Stores the text as REG_SZ, its terminating zero counted in the length, in
// the existing key opened for reading and writing. Never creates the key.
// 1 when written, 0 otherwise.
int SetRegistryStringA(const char* keyPath, const char* valueName, const char* text, platform::registry::View view);

// The machine's computer name (the "ComputerName" value of
// "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName"), like
// GetRegistryStringA, but null also when the name is empty or holds a control
// character: it becomes a stanza line and a word of tool command lines, where
// a line break would start lines of its own.
char* GetComputerNameString();
