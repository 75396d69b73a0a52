#include "qxsetup/tests/service/service_sandbox.h"

#include <filesystem>
#include <thread>

#include "messages/display.h"
#include "messages/msgtable.h"
#include "platform/registry.h"
#include "platform/syserror.h"
#include "qxsetup/keys.h"
#include "qxsetup/register.h"
#include "qxsetup/servicecontrol.h"

namespace qxtest {

namespace fs = std::filesystem;
namespace svc = platform::service;

ServiceSandbox::ServiceSandbox()
    : systemRoot_("QX_SYSTEM_ROOT", dir_.Path() + "/system"), sandbox_("QX_SANDBOX", std::nullopt) {
  fs::create_directories(dir_.Path() + "/system");
  fs::create_directories(ServerDir() + "/bin");
  fs::copy_file(BinDir() + "/sendrald.exe", ServerDir() + "/bin/sendrald.exe");
  dir_.Write("server dir/etc/sendrald.conf", "[server]\nserver-name = test\n");
  Control("");
  platform::registry::CreateKey(qx::kServerKey, platform::registry::View::Native);
  platform::registry::WriteString(qx::kServerKey, "Path", ServerDir(), platform::registry::View::Native);
  RemoveService();
}

ServiceSandbox::~ServiceSandbox() {
  RemoveService();
  platform::registry::DeleteKeyTree(qx::kServerKey, platform::registry::View::Native);
}

std::string ServiceSandbox::ServerDir() const { return dir_.Path() + "/server dir"; }

void ServiceSandbox::Control(const std::string& lines) const { dir_.Write("control/sendrald.exe.ctl", lines); }

// A manager that cannot be opened or a failed query also gives an empty optional, which
// AwaitState(std::nullopt) takes for gone.
std::optional<svc::State> ServiceSandbox::State() {
  uint32_t error = 0;
  auto manager = svc::Manager::Open(&error);
  if (!manager) return std::nullopt;
  auto service = manager->OpenExisting(qx::kServiceName, &error);
  svc::Status status;
  if (!service || service->QueryStatus(&status) != 0) return std::nullopt;
  return status.state;
}

bool ServiceSandbox::AwaitState(std::optional<svc::State> state, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (State() != state) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void ServiceSandbox::RemoveService() const {
  Control("");  // lets a server that ignores the stop control end
  uint32_t error = 0;
  auto manager = svc::Manager::Open(&error);
  if (!manager) return;
  if (auto service = manager->OpenExisting(qx::kServiceName, &error)) {
    service->Stop();
    // The result is ignored: deletion is requested even when the service has not stopped within
    // the limit.
    AwaitState(svc::State::Stopped);
    service->Delete();
  }
  AwaitState(std::nullopt);
}

ServiceTest::ServiceTest() {
  win32_catopen(kCatalogName, kMessageTableCount, qx_message_table);
  // Start waits are recorded, and take only a moment of real time.
  SetStartWaitSleep([this](unsigned long ms) {
    waits_.push_back(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
}

// The hook captures this fixture, so it must not outlive it.
ServiceTest::~ServiceTest() { SetStartWaitSleep(nullptr); }

int ServiceTest::RegisterInOwnView() { return RegisterSendralService(platform::registry::View::Native); }

std::string SystemText(uint32_t code) { return "  " + platform::SystemErrorText(code).value_or("?") + "\n"; }

}  // namespace qxtest
