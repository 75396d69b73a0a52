// The stand-in server's behaviour as a service, steered by
// control/sendrald.exe.ctl:
//   pending_ms=N, wait_hint=N  stay start-pending N ms, reporting that hint;
//   stop_at_start=1            report the stopped state at once, never run;
//   ignore_stop=1              run without taking the stop control; ends on
//                              its own once the key is gone from the file.
// Without its configuration file (../etc/sendrald.conf beside its folder)
// it does not start.
#pragma once

#include "platform/service_host.h"

namespace sendrald {

constexpr const char* kTool = "sendrald.exe";

int Serve(platform::service::StatusReporter& reporter, platform::service::StopSignal& stop);

}  // namespace sendrald
