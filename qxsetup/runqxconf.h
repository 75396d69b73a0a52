// The configuration entries set with the runtime's configuration tool
// "rkconf.exe", one tool run per entry. A failing run is reported on standard
// error (its command line, then "rkconf.exe  rc = N") and the group goes on
// with the next entry.
//
// Result convention: 0 when every step of the group succeeded, 1 when any
// step failed.
#pragma once

// The server group: http, http-port, https, https-port, doc-root, server-root
// and ldap-server-config, in that order. The access flags are non-zero for
// yes; absent ports mean "80" and "443".
int RunServerEntries(const char* runtimeDir, const char* serverDir, const char* docRoot, int httpAllowed,
                     const char* httpPort, int httpsAllowed, const char* httpsPort, const char* confFile);

// SSL to the LDAP server on: ssl-enabled, ssl-keyfile, ssl-keyfile-dn and
// ssl-keyfile-pwd. The password is shown and reported only as "******".
int EnableLdapSsl(const char* runtimeDir, const char* confFile, const char* keyFile, const char* keyLabel,
                  const char* keyPassword);

// SSL to the LDAP server off: the single ssl-enabled no step.
int DisableLdapSsl(const char* runtimeDir, const char* confFile);
