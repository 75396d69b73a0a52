// Windows names hold no backslash, and no call exchanges two names at once.
#include "platform/tests/hostile_user.h"

namespace platform::testonly {

bool PlantFileNamed(const std::string& /*folder*/, const std::string& /*name*/) { return false; }

bool ExchangeNames(const std::string& /*first*/, const std::string& /*second*/) { return false; }

}  // namespace platform::testonly
