// The unconfiguration program's command-line options, in table order. The
// parser adds -q and -?.
#pragma once

#include "mfcmisc/cliParmParser.h"

struct UnconfigOptions {
  UnconfigOptions();
  UnconfigOptions(const UnconfigOptions&) = delete;
  UnconfigOptions& operator=(const UnconfigOptions&) = delete;

  cliParm deconfig;       // -deconfig, a switch
  cliParm adminPassword;  // -m
  // The options above in table order, ended by nullptr: the parser's table.
  cliParm* table[3];
};

// The program's options, alive for the whole process.
extern UnconfigOptions unconfigOptions;

// The settings made before parsing: -m required.
void PrepareUnconfigOptions(UnconfigOptions& options);
