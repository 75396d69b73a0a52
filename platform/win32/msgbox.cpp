// Placeholder: the terminal box comes with the platform work.
#include "platform/detail/msgbox_native.h"

namespace platform::msgbox::detail {
Answer ShowNative(const Box&) { return Answer::None; }
}  // namespace platform::msgbox::detail
