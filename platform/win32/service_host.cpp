#include "platform/service_host.h"

#include <windows.h>

#include <mutex>

#include "platform/common/service_ending.h"

namespace platform::service {

namespace {

// What the dispatcher's callbacks share; they get no context of their own
// before the control handler is registered.
class Host : public StatusReporter {
 public:
  Host(std::wstring name, ServiceMain serviceMain)
      : name_(std::move(name)), serviceMain_(std::move(serviceMain)), ending_([this] { ReportStopped(); }) {}

  void Run() {
    // Registration comes first because SetStatus needs the handle it returns.
    handle_ = RegisterServiceCtrlHandlerExW(name_.c_str(), &Host::HandleControl, this);
    if (handle_ == nullptr) return;
    exitCode_ = serviceMain_(*this, stop_);
    ending_.MainEnded();
  }

  void Report(State state, uint32_t waitHintMs, bool acceptsStop) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      SetStatus(state, waitHintMs, acceptsStop);
    }
    // Called after the lock is released: ending_ holds a callback to ReportStopped, which takes
    // the same non-recursive mutex.
    if (state == State::StopPending) ending_.StopPending();
  }

  int ExitCode() const { return exitCode_; }
  const std::wstring& Name() const { return name_; }

 private:
  static DWORD WINAPI HandleControl(DWORD control, DWORD, void*, void* context) {
    auto* host = static_cast<Host*>(context);
    switch (control) {
      case SERVICE_CONTROL_STOP:
        host->stop_.Request();
        host->ending_.AwaitEnd(detail::kStopGrace);
        return NO_ERROR;
      case SERVICE_CONTROL_INTERROGATE:
        return NO_ERROR;
      default:
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
  }

  void ReportStopped() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Makes a repeated call harmless: Stopped is reported from here once.
    if (status_.dwCurrentState == SERVICE_STOPPED) return;
    // An exit code of 3 is reported as ERROR_SERVICE_SPECIFIC_ERROR with 3 in the specific field.
    status_.dwWin32ExitCode = exitCode_ == 0 ? NO_ERROR : ERROR_SERVICE_SPECIFIC_ERROR;
    status_.dwServiceSpecificExitCode = static_cast<DWORD>(exitCode_);
    SetStatus(State::Stopped, 0, false);
  }

  // The caller holds mutex_.
  void SetStatus(State state, uint32_t waitHintMs, bool acceptsStop) {
    const bool pending = state == State::StartPending || state == State::StopPending;
    status_.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status_.dwCurrentState = static_cast<DWORD>(state);
    status_.dwControlsAccepted = acceptsStop ? SERVICE_ACCEPT_STOP : 0;
    status_.dwWaitHint = waitHintMs;
    // Successive pending reports count 1, 2, 3 to show progress; any other state resets the count
    // to 0.
    status_.dwCheckPoint = pending ? status_.dwCheckPoint + 1 : 0;
    SetServiceStatus(handle_, &status_);
  }

  std::wstring name_;
  const ServiceMain serviceMain_;
  StopSignal stop_;
  detail::ServiceEnding ending_;
  std::mutex mutex_;
  SERVICE_STATUS status_{};
  SERVICE_STATUS_HANDLE handle_ = nullptr;
  int exitCode_ = 0;
};

Host* g_host = nullptr;

void WINAPI ServiceEntry(DWORD, LPWSTR*) { g_host->Run(); }

}  // namespace

int RunService(const std::wstring& name, const ServiceMain& serviceMain, bool* ok) {
  // Never destroyed: the dispatcher returns as soon as the stopped state is
  // reported, while the service's thread and the control handler's may still
  // be leaving the host's calls (its lock, its condition); the process ends
  // right after this call, and the system takes the host with it.
  Host* const host = new Host(name, serviceMain);
  g_host = host;
  std::wstring tableName = name;
  SERVICE_TABLE_ENTRYW table[] = {{tableName.data(), &ServiceEntry}, {nullptr, nullptr}};
  const bool dispatched = StartServiceCtrlDispatcherW(table) != FALSE;
  if (ok != nullptr) *ok = dispatched;
  return dispatched ? host->ExitCode() : 1;
}

}  // namespace platform::service
