// The configuration sequence: from the server's installation path to the
// running service.
#pragma once

#include "znweb_config/config_run.h"

// Ends with exit status 0 once the service runs and the component is
// recorded as configured; 2 when it stopped before anything changed, 4 once
// the configuration work began.
RunOutcome RunConfigurationSequence(ConfigRunState& state);
