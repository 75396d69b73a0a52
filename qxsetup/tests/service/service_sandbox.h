// A server installation for the service tests: the stand-in sendrald.exe in
// "<dir>/server dir/bin" (a folder name with a blank), its configuration
// file, its control file, the server key's "Path" naming it, and on Linux an
// emulated machine of its own. The service "RKWeb" is removed on
// destruction, also when a test left it running.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/service.h"
#include "tests/support/testsupport.h"

namespace qxtest {

class ServiceSandbox {
 public:
  ServiceSandbox();
  ~ServiceSandbox();
  ServiceSandbox(const ServiceSandbox&) = delete;
  ServiceSandbox& operator=(const ServiceSandbox&) = delete;

  std::string ServerDir() const;
  // Replaces control/sendrald.exe.ctl.
  void Control(const std::string& lines) const;
  // The service's state, or an empty optional when it is not registered.
  static std::optional<platform::service::State> State();
  // Waits (briefly polling) until the service is in `state`, or is gone when
  // `state` is empty; false after `limit`.
  static bool AwaitState(std::optional<platform::service::State> state,
                         std::chrono::milliseconds limit = std::chrono::seconds(60));
  // Stops and deletes the service, whatever it does, and waits until it is gone.
  void RemoveService() const;

 private:
  TempDir dir_;
  ScopedEnv systemRoot_;
  ScopedEnv sandbox_;
};

}  // namespace qxtest
