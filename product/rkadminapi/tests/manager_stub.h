// A sandbox folder with an answering management server and an administrator
// password, for tests of the stand-in administration library.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/net.h"
#include "sandbox/common/adminstore.h"
#include "tests/support/testsupport.h"

class SandboxWithManager {
 public:
  static constexpr const char* kPassword = "Zq7-secret-Pw";
  // Far below the stored default: these tests log in often, and what they
  // check does not depend on the count.
  static constexpr uint32_t kIterations = 1000;

  SandboxWithManager() : sandboxEnv_("QX_SANDBOX", dir_.Path()) {
    platform::files::CreateDirectories(dir_.Path() + "/manager");
    listener_ = platform::net::Listener::Open("127.0.0.1", 0);
    if (listener_) {
      port_ = listener_->Port();
      dir_.Write("manager/port", "127.0.0.1 " + std::to_string(port_) + "\n");
      acceptor_ = std::thread([this] {
        while (listener_->AcceptAndClose() && !stopping_) {
        }
      });
    }
    passwordSet_ = sandbox::SetAdministratorPassword(dir_.Path(), kPassword, kIterations);
  }

  ~SandboxWithManager() { StopManager(); }

  bool Ready() const { return listener_.has_value() && passwordSet_; }
  const std::string& Root() const { return dir_.Path(); }
  const qxtest::TempDir& Dir() const { return dir_; }

  // The manager stops answering; the port stays recorded.
  void StopManager() {
    if (!acceptor_.joinable()) return;
    stopping_ = true;
    // One more connection wakes the accepting thread up.
    platform::net::CanConnect("127.0.0.1", port_, std::chrono::milliseconds(2000));
    acceptor_.join();
    listener_.reset();
  }

 private:
  qxtest::TempDir dir_;
  qxtest::ScopedEnv sandboxEnv_;
  std::optional<platform::net::Listener> listener_;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  bool passwordSet_ = false;
};
