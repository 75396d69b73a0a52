// Windows only: which access flag reaches which registry view. The choice
// depends on the width of this process and of the system, so that the 32-bit
// build's choice can be shown on a 64-bit test machine: the tests inject the
// system's answer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/registry.h"

namespace platform::registry::detail {

enum class Width { Bits32, Bits64 };

// The flag to add to a key's access mask to work in `wanted`, or empty when
// the system has no such view. A process's own view needs no flag; a 64-bit
// process reaches the other one with KEY_WOW64_32KEY, a 32-bit process on
// 64-bit Windows with KEY_WOW64_64KEY. 32-bit Windows keeps a single view:
// there the other view does not exist (the flag would be ignored and name the
// own view again).
std::optional<uint32_t> ViewAccess(Width process, Width system, View wanted);

// The width this program was built for.
Width ProcessWidth();

// The system's width as the running process learns it (a 32-bit process
// asks whether it runs under WOW64). Tests inject the answer; an empty query
// restores the system's.
using SystemWidthQuery = std::function<Width()>;
void SetSystemWidthQuery(SystemWidthQuery query);

}  // namespace platform::registry::detail
