// Windows names hold no backslash, no named pipe lives at a file path, no
// program holds the registry, and no call exchanges two names at once.
#include "platform/tests/hostile_user.h"

namespace platform::testonly {

bool PlantFileNamed(const std::string& /*folder*/, const std::string& /*name*/) { return false; }

bool PlantPipe(const std::string& /*path*/) { return false; }

HeldRegistryLock::HeldRegistryLock() = default;
HeldRegistryLock::~HeldRegistryLock() = default;

bool ExchangeNames(const std::string& /*first*/, const std::string& /*second*/) { return false; }

}  // namespace platform::testonly
