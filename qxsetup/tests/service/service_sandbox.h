// A server installation for the service tests: the stand-in sendrald.exe in
// "<dir>/server dir/bin" (a folder name with a blank), its configuration
// file, its control file, the server key's "Path" naming it, and on Linux an
// emulated machine of its own. The service "RKWeb" is removed on
// destruction, also when a test left it running.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// The fixture of the service tests: a sandbox, the built-in messages, and
// every pause of a service wait recorded in waits_ (each takes only a moment
// of real time).
class ServiceTest : public ::testing::Test {
 protected:
  ServiceTest();
  ~ServiceTest() override;

  // The sandbox installs the product in the program's own registry view.
  static int RegisterInOwnView();

  ServiceSandbox sandbox_;
  std::vector<unsigned long> waits_;
};

// A system error's text as PrintSystemError writes it to standard error.
std::string SystemText(uint32_t code);

}  // namespace qxtest
