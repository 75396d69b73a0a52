// Helpers shared by the fuzz targets (fuzz/*_fuzz.cpp). A target is a plain
// libFuzzer entry point, LLVMFuzzerTestOneInput; the replay test runs the
// same function over the target's seeds in fuzz/corpus/<target>/.
#pragma once

namespace qxfuzz {

// Ends the process loudly when an invariant of the code under test fails, so
// that the fuzzer keeps the input and the replay test fails.
void Check(bool condition, const char* what);

}  // namespace qxfuzz
