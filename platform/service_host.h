// The service side: what a service executable (our sendrald.exe stand-in)
// uses to talk to the manager. Windows: the service control dispatcher;
// Linux: the emulation's status channel.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/service.h"

namespace platform::service {

class StatusReporter {
 public:
  virtual ~StatusReporter() = default;
  virtual void Report(State state, uint32_t waitHintMs) = 0;
};

// `serviceMain` runs the service: it reports its states through the reporter
// and returns when the stop control arrived (`stopRequested` turns true) or
// when it ends on its own. Returns the process exit code; false from
// RunService's `ok` means the process was not started by the manager.
using ServiceMain = std::function<int(StatusReporter& reporter, const std::function<bool()>& stopRequested)>;
int RunService(const std::wstring& name, const ServiceMain& serviceMain, bool* ok);

}  // namespace platform::service
