// The Windows error code closest to an errno value, for the calls the
// platform layer makes through the C library; 0 for 0.
#pragma once

#include <cstdint>

namespace platform {

uint32_t WindowsErrorFromErrno(int error);

}  // namespace platform
