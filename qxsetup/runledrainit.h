// Registration of the server in the single sign-on database through the
// runtime's tool "LedraInit.exe": its removal form (-D) and registration form
// (-U), each for a plain LDAP connection or an SSL one. Every command line is
// printed on standard output with its passwords replaced by "******".
//
// Result convention: the registration forms give 0 on success and 4 on
// failure; the removal forms always give 0.
#pragma once

#include <string>

// The security authority: "RK_SECAUTHORITY", or "Default" when it is not set;
// the suffix: "RK_SECAUTHORITY_SUFFIX", or the empty text when it is not set.
// The name used on the command lines is the two joined.
void GetSecAuthority(std::string* authority, std::string* suffix);

int LedraRegister(const char* runtimeDir, const char* ldapHost, const char* ldapPort, const char* adminDn,
                  const char* adminPassword, const char* daemonName);

// An empty (or absent) certificate label selects the form without "-l".
int LedraRegisterSsl(const char* runtimeDir, const char* ldapHost, const char* ldapSslPort, const char* adminDn,
                     const char* adminPassword, const char* daemonName, const char* keyFile, const char* keyPassword,
                     const char* keyLabel);

int LedraUnregister(const char* runtimeDir, const char* ldapHost, const char* ldapPort, const char* adminDn,
                    const char* adminPassword, const char* daemonName);

int LedraUnregisterSsl(const char* runtimeDir, const char* ldapHost, const char* ldapSslPort, const char* adminDn,
                       const char* adminPassword, const char* daemonName, const char* keyFile, const char* keyPassword,
                       const char* keyLabel);

// Reports a registration exit code on standard error and gives it back when
// it is a failure; gives 0 for 0 and 8 (the database already exists). Codes
// 1 to 11 have their catalog messages (60 to 70); any other code is a
// failure too, reported as message 239 ("LedraInit error N: unknown exit code").
int LedraInitError(int exitCode);
