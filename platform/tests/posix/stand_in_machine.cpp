#include "platform/tests/stand_in_machine.h"

namespace platform::testonly {

// The registry is the emulated machine's, below QX_SYSTEM_ROOT.
bool OnStandInMachine() { return true; }

}  // namespace platform::testonly
