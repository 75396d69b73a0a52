// The platform's own message box, behind platform::msgbox::Show.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/msgbox.h"

namespace platform::msgbox::detail {

// Whether a box of this process can be seen by anybody.
bool CanBeSeen();

Answer ShowNative(const Box& box);

// Windows only: the flags (UOI_FLAGS) of the process's window station, empty
// when it has none or they cannot be read. Tests inject the answer, since
// Wine cannot start a process outside the interactive window station; an
// empty query restores the system's.
using WindowStationQuery = std::function<std::optional<uint32_t>()>;
void SetWindowStationQuery(WindowStationQuery query);

// Windows only: whether a window station with these flags shows boxes to a
// person (WSF_VISIBLE); flags that cannot be read count as not visible, so
// that an unattended run never waits.
bool WindowStationVisible(std::optional<uint32_t> flags);

// Windows only: the text handed to the wide box call for a UTF-8 text.
std::wstring BoxText(std::string_view text);

}  // namespace platform::msgbox::detail
