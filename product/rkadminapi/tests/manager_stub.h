// A sandbox folder with an administrator password, an authorization
// database over an LDAP registry that holds the server "sendrald/host1" (as
// the runtime's SSL configuration tool registers it), and the sandbox's own
// management server answering in a thread of the test, for tests against the
// stand-in administration library; and the fixture of those tests.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/net.h"
#include "product/rkadminapi/handshake/manager.h"
#include "product/rkadminapi/rkadminapi.h"
#include "product/rkadminapi/store/authzdb.h"
#include "sandbox/lib/adminstore.h"
#include "tests/support/testsupport.h"

namespace rkadmin::authz {
// Failed comparisons show the readable listing.
inline void PrintTo(const Database& database, std::ostream* out) { *out << "\n" << Describe(database); }
}  // namespace rkadmin::authz

class SandboxWithManager {
 public:
  static constexpr const char* kPassword = "Zq7-secret-Pw";
  // Far below the stored default: these tests log in often, and what they
  // check does not depend on the count.
  static constexpr uint32_t kIterations = 1000;

  SandboxWithManager() : sandboxEnv_("QX_SANDBOX", dir_.Path()), conversations_(dir_.Path()) {
    secretMade_ = sandbox::MakeManagerSecret(dir_.Path());
    listener_ = platform::net::Listener::Open("127.0.0.1", 0);
    if (listener_) {
      port_ = listener_->Port();
      dir_.Write("manager/port", rkadmin::manager::AddressText({"127.0.0.1", port_}));
      acceptor_ = std::thread([this] {
        const auto answer = [this](const std::string& request) { return conversations_.Answer(request); };
        while (listener_->AcceptAndAnswer(answer, std::chrono::milliseconds(2000)) && !stopping_) {
        }
      });
    }
    passwordSet_ = sandbox::SetAdministratorPassword(dir_.Path(), kPassword, kIterations);
    UseRegistry(rkadmin::authz::Registry{});
  }

  // Starts the database afresh over `registry`, with the server registered.
  void UseRegistry(const rkadmin::authz::Registry& registry) const {
    auto database = rkadmin::authz::Fresh(registry);
    rkadmin::authz::AddUser(database, rkadmin::authz::ServerPrincipal(registry, "sendrald/host1"));
    dir_.Write("manager/authz.db", rkadmin::authz::Serialize(database));
  }

  ~SandboxWithManager() { StopManager(); }

  bool Ready() const { return listener_.has_value() && passwordSet_ && secretMade_; }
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
  sandbox::ManagerConversations conversations_;
  bool secretMade_ = false;
  std::optional<platform::net::Listener> listener_;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  bool passwordSet_ = false;
};

// A test against the stand-in administration library over a
// SandboxWithManager: the administrator's login and the stored database.
class StandInTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sandbox_.Ready()); }

  qxadmin_context* Login() {
    qxadmin_context* context = nullptr;
    qxadmin_response* response = nullptr;
    EXPECT_EQ(qxadmin_context_createdefault("sec_master", SandboxWithManager::kPassword, &context, &response), 1);
    qxadmin_free(response);
    return context;
  }

  rkadmin::authz::Database Stored() const {
    const auto database = rkadmin::authz::Load(sandbox_.Root());
    return database.value_or(rkadmin::authz::Database{});
  }

  std::string DatabaseFile() const {
    return platform::files::ReadAll(rkadmin::authz::DatabasePath(sandbox_.Root())).value_or(std::string());
  }

  void Store(const rkadmin::authz::Database& database) {
    ASSERT_TRUE(platform::files::WriteAtomically(rkadmin::authz::DatabasePath(sandbox_.Root()),
                                                 rkadmin::authz::Serialize(database)));
  }

  SandboxWithManager sandbox_;
};
