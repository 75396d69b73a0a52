#include "qxsetup/servicecontrol.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/registry.h"
#include "platform/service.h"
#include "qxsetup/error.h"
#include "qxsetup/keys.h"

namespace {

namespace svc = platform::service;

void RealSleep(unsigned long milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

StartWaitSleep& Sleeper() {
  static StartWaitSleep sleeper = RealSleep;
  return sleeper;
}

// The program the service manager starts for the service: the first word of
// its registered command line. A start that fails names it, since it is what
// an administrator must fix ("Bad EXE format for C:\...\sendrald.exe.").
std::string ServiceProgram() {
  const std::string key = std::string("SYSTEM\\CurrentControlSet\\Services\\") + qx::kServiceNameA;
  std::optional<std::string> image = platform::registry::ReadValue(key, "ImagePath", platform::registry::View::Native);
  if (!image) return std::string();
  const std::vector<std::string> words = platform::process::SplitCommandLine(image->substr(0, image->find('\0')));
  return words.empty() ? std::string() : words.front();
}

// Reads the status; prints and gives an empty optional when it cannot.
std::optional<svc::Status> ReadStatus(svc::Service& service) {
  svc::Status status;
  uint32_t error = service.QueryStatus(&status);
  if (error != 0) {
    PrintSystemError("QueryServiceStatus", error);
    return std::nullopt;
  }
  return status;
}

// Waits while the service is start-pending; 0 once it runs, 1 otherwise.
int AwaitRunning(svc::Service& service) {
  std::optional<svc::Status> status = ReadStatus(service);
  while (status && status->state == svc::State::StartPending) {
    Sleeper()(StartWaitMs(status->waitHintMs));
    status = ReadStatus(service);
  }
  return status && status->state == svc::State::Running ? 0 : 1;
}

}  // namespace

unsigned long StartWaitMs(unsigned long waitHintMs) { return std::clamp(waitHintMs / 10, 1000UL, 10000UL); }

unsigned long StopWaitMs(unsigned long waitHintMs) { return std::clamp(waitHintMs / 10, 250UL, 10000UL); }

unsigned long StopWaitLimitMs(unsigned long waitHintMs) { return std::clamp(waitHintMs, 5000UL, 60000UL); }

void ServiceWaitSleep(unsigned long milliseconds) { Sleeper()(milliseconds); }

void SetStartWaitSleep(StartWaitSleep sleep) { Sleeper() = sleep ? std::move(sleep) : StartWaitSleep(RealSleep); }

int StartSendralService() {
  uint32_t error = 0;
  auto manager = svc::Manager::Open(&error);
  if (!manager) {
    PrintSystemError("Could not open SCManager", error);
    return 1;
  }
  auto service = manager->OpenExisting(qx::kServiceName, &error);
  if (!service) {
    PrintSystemError("Open Service Failed", error);
    return 1;
  }
  error = service->Start();
  if (error != 0) {
    PrintSystemError("Service not started", error, ServiceProgram().c_str());
    return 1;
  }
  return AwaitRunning(*service);
}

int StopSendralService() {
  uint32_t error = 0;
  auto manager = svc::Manager::Open(&error);
  if (!manager) {
    PrintSystemError("StopService", error);
    return 1;
  }
  auto service = manager->OpenExisting(qx::kServiceName, &error);
  if (service) service->Stop();  // the outcome is not examined; nobody waits for the stop
  return 0;
}
