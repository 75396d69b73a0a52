/*
 * Takes the system folder from QX_SYSTEM_ROOT, else a fixed default.
 */
#include "platform/system.h"

#include "platform/env.h"

namespace platform {

std::string SystemRoot() { return env::Get("QX_SYSTEM_ROOT").value_or("/var/lib/qx-system"); }

}  // namespace platform
