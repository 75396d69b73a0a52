// The configuration program's command-line options, in table order (the
// order of the checks and of the usage listing). The parser adds -q and -?.
#pragma once

#include "mfcmisc/cliParmParser.h"

struct ConfigOptions {
  ConfigOptions();
  ConfigOptions(const ConfigOptions&) = delete;
  ConfigOptions& operator=(const ConfigOptions&) = delete;

  cliParm adminPassword;    // -m
  cliParm ldapSsl;          // -Z
  cliParm keyFile;          // -K
  cliParm keyFileDn;        // -N
  cliParm keyFilePassword;  // -W
  cliParm ldapSslPort;      // -S
  cliParm httpAllowed;      // -u
  cliParm httpPort;         // -r
  cliParm httpsAllowed;     // -U
  cliParm httpsPort;        // -R
  // The options above in table order, ended by nullptr: the parser's table.
  cliParm* table[11];
};

// The program's options, alive for the whole process.
extern ConfigOptions configOptions;

// The settings made before parsing: -m required; -Z, -u, -U take "yes" or
// "no"; -S, -r, -R numeric; -N preset to "" and -S to "636", so both always
// count as set.
void PrepareConfigOptions(ConfigOptions& options);
