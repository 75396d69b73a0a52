// The service control manager emulation: configuration in the emulated
// registry, run state in the service's run-state folder (service_channel.h).
#include "platform/service.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "platform/common/error_result.h"
#include "platform/common/registry_data.h"
#include "platform/files.h"
#include "platform/posix/emulation/service_channel.h"
#include "platform/posix/emulation/service_launch.h"
#include "platform/posix/fileio.h"
#include "platform/posix/hive_store.h"
#include "platform/registry.h"
#include "platform/syserror.h"
#include "platform/system.h"

namespace platform::service {

namespace fs = std::filesystem;
using platform::detail::SetError;
using posix::ChannelStatus;
using posix::MarkedForDeletion;
using posix::RemoveService;

namespace {

// How long a start waits for the process to report, and a control for the
// service to handle it, as the Windows manager does.
constexpr std::chrono::milliseconds kServiceTimeout{30000};
constexpr std::chrono::milliseconds kControlPoll{10};

// The state as a caller sees it: a service whose process has ended is
// stopped, whatever it last reported.
ChannelStatus CurrentStatus(const std::string& dir) {
  if (!posix::ProcessAlive(dir)) return {};
  std::optional<ChannelStatus> status = posix::ReadChannelStatus(dir);
  if (status) return *status;
  ChannelStatus starting;
  starting.status.state = State::StartPending;
  return starting;
}

// Completes a deletion that waited for the service's process to end, when
// the process could not complete it itself (it was killed). Never while the
// process lives: it completes the deletion itself then, and must not remove
// a registration made after its own.
void SettleDeletion(const std::wstring& name) {
  const std::string dir = posix::RunStateDir(name);
  if (MarkedForDeletion(dir) && !posix::ProcessAlive(dir)) RemoveService(name);
}

// A service exists while its key does (the services' keys have one view).
bool IsRegistered(const std::wstring& name) {
  return platform::registry::KeyExists(posix::ConfigKey(name), platform::registry::View::Native);
}

std::optional<std::string> ImagePath(const std::wstring& name) {
  std::optional<std::string> data =
      platform::registry::ReadValue(posix::ConfigKey(name), "ImagePath", platform::registry::View::Native);
  if (!data) return std::nullopt;
  return data->substr(0, data->find('\0'));
}

// The service's key with all its values, written in one change of the hive:
// all or nothing, and one rewrite of a large hive instead of seven.
uint32_t StoreConfig(const Config& config) {
  using platform::posix::Hive;
  using platform::registry::ValueType;
  const auto text = [](const std::wstring& value) { return posix::Utf8(value) + '\0'; };
  const auto type = [](ValueType t) { return static_cast<uint32_t>(t); };
  return platform::posix::ModifyHive(
      [&](Hive& hive) {
        platform::posix::HiveKey& key = hive.CreateKey(posix::ConfigKey(config.name));
        Hive::SetValue(key, "ImagePath", type(ValueType::ExpandString), text(config.imagePath));
        Hive::SetValue(key, "DisplayName", type(ValueType::String), text(config.displayName));
        Hive::SetValue(key, "Type", type(ValueType::Dword), DwordBytes(0x10));  // own process
        Hive::SetValue(key, "Start", type(ValueType::Dword), DwordBytes(3));    // on demand
        Hive::SetValue(key, "ErrorControl", type(ValueType::Dword), DwordBytes(1));
        Hive::SetValue(key, "ObjectName", type(ValueType::String), text(L"LocalSystem"));
        return kErrorSuccess;
      },
      true);
}

// Waits until `done` holds or the service's process has ended; false after
// the manager's timeout.
template <typename Predicate>
bool AwaitService(const std::string& dir, Predicate done) {
  const auto deadline = std::chrono::steady_clock::now() + kServiceTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done() || !posix::ProcessAlive(dir)) return true;
    std::this_thread::sleep_for(kControlPoll);
  }
  return false;
}

}  // namespace

struct Manager::Impl {};

struct Service::Impl {
  std::wstring name;
  std::string dir;
};

std::optional<Manager> Manager::Open(uint32_t* error) {
  const std::string root = platform::SystemRoot();
  std::error_code ec;
  const bool usable = fs::exists(root, ec)
                          ? access(root.c_str(), W_OK) == 0
                          : platform::posix::MakeFolders(root, platform::posix::kSystemFolderMode) == 0;
  if (!usable) {
    // Changing services needs the rights to change the machine.
    SetError(error, kErrorAccessDenied);
    return std::nullopt;
  }
  // A caller killed while it deleted a service leaves no service, but may
  // leave its folder; it goes now, as it would have gone with the caller.
  posix::ClearRemnants();
  SetError(error, 0);
  return Manager(std::make_unique<Impl>());
}

Manager::Manager(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Manager::Manager(Manager&&) noexcept = default;
Manager& Manager::operator=(Manager&&) noexcept = default;
Manager::~Manager() = default;

std::optional<Service> Manager::OpenExisting(const std::wstring& name, uint32_t* error) {
  SettleDeletion(name);
  if (!IsRegistered(name)) {
    SetError(error, kErrorServiceDoesNotExist);
    return std::nullopt;
  }
  SetError(error, 0);
  return Service(std::make_unique<Service::Impl>(Service::Impl{name, posix::RunStateDir(name)}));
}

std::optional<Service> Manager::Create(const Config& config, uint32_t* error) {
  SettleDeletion(config.name);
  const std::string dir = posix::RunStateDir(config.name);
  if (IsRegistered(config.name)) {
    SetError(error, MarkedForDeletion(dir) ? kErrorServiceMarkedForDelete : kErrorServiceExists);
    return std::nullopt;
  }
  const uint32_t stored = StoreConfig(config);
  if (stored != 0) {
    SetError(error, stored);
    return std::nullopt;
  }
  SetError(error, 0);
  return Service(std::make_unique<Service::Impl>(Service::Impl{config.name, dir}));
}

Service::Service(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Service::Service(Service&&) noexcept = default;
Service& Service::operator=(Service&&) noexcept = default;
Service::~Service() = default;

uint32_t Service::Start() {
  SettleDeletion(impl_->name);
  if (MarkedForDeletion(impl_->dir)) return kErrorServiceMarkedForDelete;
  std::optional<std::string> image = ImagePath(impl_->name);
  if (!image) return kErrorServiceDoesNotExist;
  platform::posix::MakeFolders(impl_->dir, platform::posix::kSystemFolderMode);
  return posix::LaunchService(impl_->dir, *image, kServiceTimeout);
}

uint32_t Service::QueryStatus(Status* out) {
  if (!IsRegistered(impl_->name)) return kErrorServiceDoesNotExist;
  *out = CurrentStatus(impl_->dir).status;
  return 0;
}

uint32_t Service::Stop() {
  const ChannelStatus before = CurrentStatus(impl_->dir);
  if (before.status.state == State::Stopped) return kErrorServiceNotActive;
  if (!before.status.acceptsStop || before.pid <= 0) return kErrorServiceCannotAcceptCtrl;
  // The status names the process; only the service's own is signalled.
  if (posix::SignalServiceProcess(impl_->dir, before.pid, SIGTERM) != 0) return kErrorServiceNotActive;
  const bool handled = AwaitService(impl_->dir, [&] {
    std::optional<ChannelStatus> now = posix::ReadChannelStatus(impl_->dir);
    return now && now->controlsHandled != before.controlsHandled;
  });
  return handled ? kErrorSuccess : kErrorServiceRequestTimeout;
}

uint32_t Service::Delete() {
  if (!IsRegistered(impl_->name)) return kErrorServiceDoesNotExist;
  if (MarkedForDeletion(impl_->dir)) return kErrorServiceMarkedForDelete;
  if (CurrentStatus(impl_->dir).status.state == State::Stopped) {
    RemoveService(impl_->name);
    return 0;
  }
  // Still running: the service goes when its process ends.
  if (!platform::files::WriteAtomically(impl_->dir + posix::kDeletedMarker, "")) return kErrorAccessDenied;
  return kErrorSuccess;
}

}  // namespace platform::service
