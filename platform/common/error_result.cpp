/*
 * Reads the last error only after a failure, so ResultOf must directly follow the call it judges.
 */
#include "platform/common/error_result.h"

#include "platform/native/syserror_native.h"

namespace platform::detail {

uint32_t ResultOf(bool succeeded) { return succeeded ? 0u : LastSystemError(); }

void SetError(uint32_t* error, uint32_t code) {
  if (error != nullptr) *error = code;
}

}  // namespace platform::detail
