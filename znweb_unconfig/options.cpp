/*
 * Builds the parser's option table; a separate call makes -m required.
 */
#include "znweb_unconfig/options.h"

UnconfigOptions unconfigOptions;

// The table points at this object's own members; a member-wise copy would still point here.
UnconfigOptions::UnconfigOptions()
    : deconfig("-deconfig", "\t\tFor unconfiguration, otherwise uninstall", 1),
      adminPassword("-m", "rkadmin_pwd\tsec_master password", 0),
      table{&deconfig, &adminPassword, nullptr} {}

void PrepareUnconfigOptions(UnconfigOptions& options) { options.adminPassword.setRequired(1); }
