// The retry of a refused replace, as SetReplaceRetry put it in place.
#pragma once

#include "platform/files.h"

namespace platform::files::detail {

const ReplaceRetry& CurrentReplaceRetry();

}  // namespace platform::files::detail
