// The stretch of the configuration run between start-up and the
// configuration sequence: what kind of user registry the runtime uses, what
// the operator asked for, whether the administrator may log in, and whether
// the component may be configured at all.
#pragma once

#include "znweb_config/config_run.h"

// User registry type, command line, LDAP settings, login and state checks. The
// exit status stays 2 except for a missing LDAP host or port (4).
RunOutcome DetectUserRegistryAndLogIn(ConfigRunState& state, int argc, char** argv);
