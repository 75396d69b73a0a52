#include "platform/service.h"

#include <windows.h>

#include <utility>

#include "platform/win32/handles.h"

namespace platform::service {

namespace {

using ScHandle = win32::UniqueServiceHandle;

uint32_t ResultOf(BOOL ok) { return ok ? 0 : GetLastError(); }

void SetError(uint32_t* error, uint32_t code) {
  if (error != nullptr) *error = code;
}

}  // namespace

struct Manager::Impl {
  ScHandle handle;
};

struct Service::Impl {
  ScHandle handle;
};

std::optional<Manager> Manager::Open(uint32_t* error) {
  SC_HANDLE handle = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (handle == nullptr) {
    SetError(error, GetLastError());
    return std::nullopt;
  }
  SetError(error, 0);
  return Manager(std::make_unique<Impl>(Impl{ScHandle(handle)}));
}

Manager::Manager(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Manager::Manager(Manager&&) noexcept = default;
Manager& Manager::operator=(Manager&&) noexcept = default;
Manager::~Manager() = default;

std::optional<Service> Manager::OpenExisting(const std::wstring& name, uint32_t* error) {
  SC_HANDLE handle = OpenServiceW(impl_->handle.get(), name.c_str(), SERVICE_ALL_ACCESS);
  if (handle == nullptr) {
    SetError(error, GetLastError());
    return std::nullopt;
  }
  SetError(error, 0);
  return Service(std::make_unique<Service::Impl>(Service::Impl{ScHandle(handle)}));
}

std::optional<Service> Manager::Create(const Config& config, uint32_t* error) {
  SC_HANDLE handle =
      CreateServiceW(impl_->handle.get(), config.name.c_str(), config.displayName.c_str(), SERVICE_ALL_ACCESS,
                     SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, config.imagePath.c_str(),
                     nullptr, nullptr, nullptr, L"LocalSystem", nullptr);
  if (handle == nullptr) {
    SetError(error, GetLastError());
    return std::nullopt;
  }
  SetError(error, 0);
  return Service(std::make_unique<Service::Impl>(Service::Impl{ScHandle(handle)}));
}

Service::Service(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Service::Service(Service&&) noexcept = default;
Service& Service::operator=(Service&&) noexcept = default;
Service::~Service() = default;

uint32_t Service::Start() { return ResultOf(StartServiceW(impl_->handle.get(), 0, nullptr)); }

uint32_t Service::QueryStatus(Status* out) {
  SERVICE_STATUS status{};
  if (!QueryServiceStatus(impl_->handle.get(), &status)) return GetLastError();
  out->state = static_cast<State>(status.dwCurrentState);
  out->waitHintMs = status.dwWaitHint;
  out->acceptsStop = (status.dwControlsAccepted & SERVICE_ACCEPT_STOP) != 0;
  return 0;
}

uint32_t Service::Stop() {
  SERVICE_STATUS status{};
  return ResultOf(ControlService(impl_->handle.get(), SERVICE_CONTROL_STOP, &status));
}

uint32_t Service::Delete() { return ResultOf(DeleteService(impl_->handle.get())); }

}  // namespace platform::service
