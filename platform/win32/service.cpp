/*
 * Wraps the service control manager. An opened Manager yields Service objects, by opening an entry
 * or creating one, and each Service works through the handle it owns. The opening calls return an
 * empty optional on failure and leave the reason in the error parameter.
 */
#include "platform/service.h"

#include <windows.h>

#include <utility>

#include "platform/common/error_result.h"
#include "platform/win32/handles.h"

namespace platform::service {

namespace {

using platform::detail::ResultOf;
using platform::detail::SetError;
using win32::unique_service_handle;

// Owns what an opening call gave and tells the caller how it went.
unique_service_handle Opened(SC_HANDLE handle, uint32_t* error) {
  // The last error is read before anything else here can call the system and overwrite it.
  SetError(error, handle == nullptr ? GetLastError() : 0);
  return unique_service_handle(handle);
}

}  // namespace

struct Manager::Impl {
  unique_service_handle handle;
};

struct Service::Impl {
  unique_service_handle handle;
};

std::optional<Manager> Manager::Open(uint32_t* error) {
  unique_service_handle handle = Opened(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS), error);
  if (!handle) return std::nullopt;
  return Manager(std::make_unique<Impl>(Impl{std::move(handle)}));
}

Manager::Manager(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Manager::Manager(Manager&&) noexcept = default;
Manager& Manager::operator=(Manager&&) noexcept = default;
// Defaulted here, not in the class, because destroying the unique_ptr needs the complete Impl.
Manager::~Manager() = default;

std::optional<Service> Manager::OpenExisting(const std::wstring& name, uint32_t* error) {
  unique_service_handle handle = Opened(OpenServiceW(impl_->handle.get(), name.c_str(), SERVICE_ALL_ACCESS), error);
  if (!handle) return std::nullopt;
  return Service(std::make_unique<Service::Impl>(Service::Impl{std::move(handle)}));
}

std::optional<Service> Manager::Create(const Config& config, uint32_t* error) {
  // Creating does not start anything: with SERVICE_DEMAND_START the service waits for Start.
  unique_service_handle handle =
      Opened(CreateServiceW(impl_->handle.get(), config.name.c_str(), config.displayName.c_str(), SERVICE_ALL_ACCESS,
                            SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                            config.imagePath.c_str(), nullptr, nullptr, nullptr, L"LocalSystem", nullptr),
             error);
  if (!handle) return std::nullopt;
  return Service(std::make_unique<Service::Impl>(Service::Impl{std::move(handle)}));
}

Service::Service(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Service::Service(Service&&) noexcept = default;
Service& Service::operator=(Service&&) noexcept = default;
Service::~Service() = default;

uint32_t Service::Start() { return ResultOf(StartServiceW(impl_->handle.get(), 0, nullptr) != FALSE); }

// On failure `out` stays untouched. The cast relies on State having the numbers of the SERVICE_*
// states.
uint32_t Service::QueryStatus(Status* out) {
  SERVICE_STATUS status{};
  if (!QueryServiceStatus(impl_->handle.get(), &status)) return GetLastError();
  out->state = static_cast<State>(status.dwCurrentState);
  out->waitHintMs = status.dwWaitHint;
  out->acceptsStop = (status.dwControlsAccepted & SERVICE_ACCEPT_STOP) != 0;
  return 0;
}

// Success means the stop request was accepted, not that the service has ended; QueryStatus shows
// when it has.
uint32_t Service::Stop() {
  SERVICE_STATUS status{};
  return ResultOf(ControlService(impl_->handle.get(), SERVICE_CONTROL_STOP, &status) != FALSE);
}

// The system only marks the service for deletion; the entry goes once it is stopped and all open
// handles, this one included, are closed.
uint32_t Service::Delete() { return ResultOf(DeleteService(impl_->handle.get()) != FALSE); }

}  // namespace platform::service
