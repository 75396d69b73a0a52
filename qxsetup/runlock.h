// One run of the setup programs at a time on a machine: both programs hold
// this lock from before their state check to the end of their run, so two
// runs never both pass the check and then write over each other.
#pragma once

#include <optional>

#include "platform/machinelock.h"

// The held lock, or an empty optional after telling the user on standard
// error why the run cannot go on (another run holds it, or the system
// refused it). The catalog need not be open.
std::optional<platform::MachineLock> TakeRunLock();
