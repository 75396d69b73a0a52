// The operating system's cryptographic random source (getrandom on Linux,
// BCryptGenRandom on Windows).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Fills the buffer; false when the source failed.
bool FillRandom(void* buffer, std::size_t size);

// A number drawn uniformly from 0 to bound-1 (bound > 0) without modulo bias.
// false when the source failed.
bool RandomBelow(uint32_t bound, uint32_t* out);

}  // namespace platform
