// The platform's own message box, behind platform::msgbox::Show.
#pragma once

#include "platform/msgbox.h"

namespace platform::msgbox::detail {
Answer ShowNative(const Box& box);
}
