/*
 * Answers the platform layer's system root query with a constant string.
 */
#include "platform/system.h"

namespace platform {

std::string SystemRoot() { return std::string(); }

}  // namespace platform
