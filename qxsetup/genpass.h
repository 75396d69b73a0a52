// The random password that protects the server's new key database.
#pragma once

// A new malloc'ed password of 8 to 20 characters from a-z, A-Z and 1-9, 0,
// drawn from the operating system's cryptographic random source. nullptr when
// memory is exhausted or the random source failed. The caller frees it.
char* GeneratePassword();
