// The service control manager of the local machine (Windows: its
// wide-character interface; Linux: our emulation, which keeps each service's
// configuration under SYSTEM\CurrentControlSet\Services\<name> of the
// emulated registry and its run state under QX_SYSTEM_ROOT/services/<name>).
//
// Result convention: every call gives a Windows error code, 0 for success;
// the code is what GetLastError would give right after the failing call.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::service {

enum class State : uint32_t {
  Stopped = 1,
  StartPending = 2,
  StopPending = 3,
  Running = 4,
  ContinuePending = 5,
  PausePending = 6,
  Paused = 7,
};

struct Status {
  State state = State::Stopped;
  uint32_t waitHintMs = 0;
  // Whether the service takes the stop control now; a service that does not
  // refuses it with ERROR_SERVICE_CANNOT_ACCEPT_CTRL.
  bool acceptsStop = false;
};

// How a new service is registered.
struct Config {
  std::wstring name;
  std::wstring displayName;
  std::wstring imagePath;  // the command line the manager starts
  // Own process, started on demand, normal error control, no load order
  // group, tag or dependencies, account "LocalSystem" without password: the
  // only kind these programs register.
};

class Service;

// An open service control manager (SC_HANDLE), full access. Move-only.
class Manager {
 public:
  // Without the rights to change services (Linux: no write access to the
  // system folder) the manager is refused with ERROR_ACCESS_DENIED.
  static std::optional<Manager> Open(uint32_t* error);
  Manager(Manager&&) noexcept;
  Manager& operator=(Manager&&) noexcept;
  ~Manager();

  // Opens an existing service with full access; ERROR_SERVICE_DOES_NOT_EXIST
  // when there is none.
  std::optional<Service> OpenExisting(const std::wstring& name, uint32_t* error);
  // ERROR_SERVICE_EXISTS when one of that name is registered,
  // ERROR_SERVICE_MARKED_FOR_DELETE while a deleted one still runs.
  std::optional<Service> Create(const Config& config, uint32_t* error);

  struct Impl;

 private:
  explicit Manager(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// An open service (SC_HANDLE). Move-only.
class Service {
 public:
  Service(Service&&) noexcept;
  Service& operator=(Service&&) noexcept;
  ~Service();

  // Starts the service's process with no arguments and returns once it has
  // connected (ERROR_SERVICE_ALREADY_RUNNING when it runs).
  uint32_t Start();
  uint32_t QueryStatus(Status* out);
  // Sends the stop control and returns once the service has handled it; does
  // not wait for the service to end.
  uint32_t Stop();
  // Marks the service for deletion: it goes at once when stopped, else when
  // its process ends.
  uint32_t Delete();

  struct Impl;

 private:
  friend class Manager;
  explicit Service(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::service
