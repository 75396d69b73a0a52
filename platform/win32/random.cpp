#include <windows.h>
// bcrypt.h needs the NTSTATUS type from windows.h first.
#include <bcrypt.h>

#include "platform/random.h"

namespace platform {

bool FillRandom(void* buffer, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    const ULONG chunk = static_cast<ULONG>(size > 0x10000000 ? 0x10000000 : size);
    if (BCryptGenRandom(nullptr, bytes, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG) < 0) return false;
    bytes += chunk;
    size -= chunk;
  }
  return true;
}

}  // namespace platform
