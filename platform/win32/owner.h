// Who owns an object the platform layer holds open, read through its handle
// (never through its path again), and whether that is the running user.
#pragma once

#include <windows.h>

#include <optional>

#include "platform/win32/handles.h"

namespace platform::win32 {

// The owner's account points into the descriptor that holds it.
struct Owner {
  unique_local<PSECURITY_DESCRIPTOR> descriptor;
  PSID sid = nullptr;
};

// The owner of a file opened with READ_CONTROL; an empty optional when it
// cannot be read.
std::optional<Owner> OwnerOf(HANDLE file);

// Whether the account is the one this process runs as (false when the
// process's own account cannot be read).
bool IsRunningUser(PSID sid);

}  // namespace platform::win32
