// Starting a service's process for the Linux service manager emulation.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace platform::service::posix {

// Runs the service's command line (split by the Windows rules) as a detached
// process in a session of its own, with the null device for its standard
// streams, and waits up to `timeout` for its first status report. Gives a
// Windows error code: ERROR_SERVICE_ALREADY_RUNNING while a process of the
// service lives, ERROR_FILE_NOT_FOUND for a missing program,
// ERROR_SERVICE_REQUEST_TIMEOUT when it never reports.
uint32_t LaunchService(const std::string& dir, const std::string& commandLine, std::chrono::milliseconds timeout);

}  // namespace platform::service::posix
