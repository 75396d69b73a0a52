// The channel between the Linux service manager emulation and a service's
// process. Each service has a run-state folder,
// $QX_SYSTEM_ROOT/services/<name in lower case>, holding:
//   lock    - locked (flock) by the service's process for as long as it
//             lives, so a process that ends, however it ends, is stopped;
//   status  - "<state> <wait hint> <accepts stop> <pid> <controls handled>",
//             written whole by the service (first by the manager at start);
//   deleted - present while a deleted service's process still runs.
// A folder whose service has no configuration any more is a remnant of a
// deletion that was interrupted; so is a tombstone (below).
// The manager hands the process the folder and two inherited descriptors
// through the environment: the lock, and the write end of a pipe on which
// the service says once that it has reported its first state.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/service.h"

namespace platform::service::posix {

constexpr const char* kChannelVariable = "QX_SERVICE_CHANNEL";
constexpr const char* kLockFdVariable = "QX_SERVICE_LOCK_FD";
constexpr const char* kReadyFdVariable = "QX_SERVICE_READY_FD";

struct ChannelStatus {
  Status status;
  pid_t pid = 0;
  uint32_t controlsHandled = 0;
};

// The narrow form the registry keeps (posix/text.h): byte for byte what the
// wide text was read from.
std::string Utf8(const std::wstring& text);

// The registry key of the service's configuration.
std::string ConfigKey(const std::wstring& name);
// The service's run-state folder.
std::string RunStateDir(const std::wstring& name);

std::optional<ChannelStatus> ReadChannelStatus(const std::string& dir);
bool WriteChannelStatus(const std::string& dir, const ChannelStatus& status);

// Whether a process holds the service's lock. A lock path that is no regular
// file (a FIFO someone put there) holds no process and is never waited on.
bool ProcessAlive(const std::string& dir);

// Sends `signal` to the process the status names, only when it is the
// service's own process: it keeps the service's lock file open for as long as
// it lives, which no process of another account can (the file is the
// manager's, mode 0600). 0, or ESRCH when the process is not the service's or
// is gone; the process is pinned (pidfd) from the check to the signal, so a
// reused process id is never signalled.
int SignalServiceProcess(const std::string& dir, pid_t pid, int signal);

// The file in the run-state folder that marks a service deleted while its
// process still ran; the deletion completes once the process has ended.
constexpr const char* kDeletedMarker = "/deleted";
bool MarkedForDeletion(const std::string& dir);
// Takes the service away: its configuration key and its run-state folder.
// The key goes first, in one change of the hive: from then on the service is
// absent, whatever a killed caller leaves of the folder.
void RemoveService(const std::wstring& name);
// A run-state folder leaves its name by one rename to a tombstone, which
// holds a character no service name may hold, and is then removed: a
// half-removed folder is never seen under a service's name.
constexpr const char* kTombstoneMark = "\\deleted.";
// Removes what interrupted deletions left: tombstones, and run-state
// folders of services that no longer exist and whose process has ended.
void ClearRemnants();

}  // namespace platform::service::posix
