#include "platform/random.h"

namespace platform {

bool RandomBelow(uint32_t bound, uint32_t* out) {
  if (bound == 0) return false;
  // Draws above the largest multiple of `bound` are thrown away, so every
  // result is equally likely.
  const uint32_t limit = UINT32_MAX - (UINT32_MAX % bound);
  for (;;) {
    uint32_t draw = 0;
    if (!FillRandom(&draw, sizeof draw)) return false;
    if (draw < limit) {
      *out = draw % bound;
      return true;
    }
  }
}

}  // namespace platform
