/*
 * Reports a failed invariant on standard error, flushed, before aborting the process.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

namespace qxfuzz {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz invariant failed: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace qxfuzz
