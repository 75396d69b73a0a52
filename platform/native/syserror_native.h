// What the platform layer asks of the system about a failed call: its error
// as a Windows code.
#pragma once

#include <cstdint>

namespace platform::detail {

// The system's last error of the calling thread as a Windows code
// (GetLastError; on Linux errno, mapped). Read right after the failed call.
uint32_t LastSystemError();

}  // namespace platform::detail
