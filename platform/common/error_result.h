// How the platform layer hands a Windows error code to its caller.
#pragma once

#include <cstdint>

namespace platform::detail {

// A call's result as an error code: 0, or the call's last error.
uint32_t ResultOf(bool succeeded);

// Stores the code where the caller asked for it (an error out-parameter may
// be null).
void SetError(uint32_t* error, uint32_t code);

}  // namespace platform::detail
