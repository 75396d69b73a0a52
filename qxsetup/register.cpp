#include "qxsetup/register.h"

#include <cstdlib>
#include <cwchar>
#include <optional>

#include "messages/catalog_text.h"
#include "messages/format.h"
#include "messages/msgtable.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/service.h"
#include "platform/syserror.h"
#include "qxsetup/error.h"
#include "qxsetup/heap_text.h"
#include "qxsetup/keys.h"
#include "qxsetup/servicecontrol.h"

namespace {

namespace svc = platform::service;

constexpr const wchar_t* kDisplayName = L"Hallgard Sendral";

std::optional<svc::Manager> OpenManager(const char* label) {
  uint32_t error = 0;
  auto manager = svc::Manager::Open(&error);
  if (!manager) PrintSystemError(label, error);
  return manager;
}

// Makes `attempt` again after pauses of StopWaitMs of the wait hint it last
// gave, until it succeeds or StopWaitLimitMs of that hint has passed in all;
// true once it succeeded.
template <typename Attempt>  // bool(unsigned long* waitHintMs)
bool RetryInStopRounds(Attempt attempt) {
  unsigned long waitHintMs = 0;
  unsigned long waited = 0;
  for (;;) {
    if (attempt(&waitHintMs)) return true;
    if (waited >= StopWaitLimitMs(waitHintMs)) return false;
    const unsigned long round = StopWaitMs(waitHintMs);
    ServiceWaitSleep(round);
    waited += round;
  }
}

// Waits until the service reports stopped, for as long as its latest wait
// hint allows. True once it has stopped (or can no longer be read, which a
// service that went away cannot).
bool AwaitStopped(svc::Service& service) {
  return RetryInStopRounds([&](unsigned long* waitHintMs) {
    svc::Status status;
    if (service.QueryStatus(&status) != 0 || status.state == svc::State::Stopped) return true;
    *waitHintMs = status.waitHintMs;
    return false;
  });
}

// What became of the previous registration before it was deleted.
struct Removal {
  bool goingAway = false;  // stopping, stopped, or already marked for delete
  bool markedBefore = false;
  unsigned long waitHintMs = 0;
};

// Sends the stop control and, when the service is stopping (it took the
// control now or earlier), waits for it to stop, so that the deletion does
// not leave it marked for delete. A service that does not stop in time is
// reported and deleted all the same.
void StopAndAwait(svc::Service& service, Removal* removal) {
  const bool took = service.Stop() == 0;
  svc::Status status;
  if (service.QueryStatus(&status) != 0 || status.state == svc::State::Stopped) {
    removal->goingAway = true;
    return;
  }
  removal->waitHintMs = status.waitHintMs;
  if (!took && status.state != svc::State::StopPending) return;
  removal->goingAway = true;
  if (!AwaitStopped(service)) {
    const unsigned long seconds = StopWaitLimitMs(status.waitHintMs) / 1000;
    qx::PrintError("%s\n", qx::Format(qx::CatalogText(MSG_SERVICE_STOP_TIMEOUT), "RKWeb", seconds).c_str());
  }
}

// Stops (awaited) and deletes the service; 1 when the deletion failed. A
// service that does not exist counts as deleted, and so does one that an
// earlier removal left marked for delete when the caller waits for it to go.
int StopAndDelete(svc::Manager& manager, Removal* removal, bool awaitsDeletion) {
  uint32_t error = 0;
  auto service = manager.OpenExisting(qx::kServiceName, &error);
  if (!service) {
    // Some managers refuse to open a service marked for delete at all.
    if (error == platform::kErrorServiceMarkedForDelete) removal->markedBefore = removal->goingAway = true;
    return 0;
  }
  StopAndAwait(*service, removal);
  error = service->Delete();
  // Gone while it was awaited: its earlier deletion has completed.
  if (error == platform::kErrorServiceDoesNotExist) return 0;
  if (error == platform::kErrorServiceMarkedForDelete && awaitsDeletion) {
    removal->markedBefore = removal->goingAway = true;
    return 0;
  }
  if (error != 0) {
    PrintSystemError("DeleteService", error);
    return 1;
  }
  return 0;
}

// Creates the service; while a deleted one of the same name is still marked
// for delete (its process or someone's handle keeps it), tries again for as
// long as the deleted one's wait hint allows.
std::optional<svc::Service> CreateAwaitingDeletion(svc::Manager& manager, const svc::Config& config,
                                                   unsigned long waitHintMs, uint32_t* error) {
  std::optional<svc::Service> service;
  RetryInStopRounds([&](unsigned long* hint) {
    *hint = waitHintMs;
    service = manager.Create(config, error);
    return service || *error != platform::kErrorServiceMarkedForDelete;
  });
  return service;
}

// The executable path of the service, or an empty optional after telling
// the user that the server's path is missing. The box is shown even in
// silent mode: it is the only report of this failure.
std::optional<std::wstring> ServerExecutable(platform::registry::View registryView) {
  const qx::unique_wide_text path(GetQXPath(qx::kServerKeyW, L"Path", registryView));
  if (!path) {
    platform::msgbox::Show(platform::msgbox::MakeBox(qx::CatalogText(MSG_NO_REGISTRY_INFO), "GetQXPath",
                                                     platform::msgbox::Icon::Information, platform::msgbox::Buttons::Ok,
                                                     platform::msgbox::Layer::Normal));
    return std::nullopt;
  }
  return std::wstring(path.get()) + L"\\bin\\sendrald.exe";
}

}  // namespace

wchar_t* GetQXPath(const wchar_t* key, const wchar_t* value, platform::registry::View view) {
  if (key == nullptr || value == nullptr) return nullptr;
  std::optional<std::wstring> data = platform::registry::ReadValueWide(key, value, view);
  if (!data) return nullptr;
  // One more character than stored, so that a value stored without its
  // terminating zero is still returned terminated.
  auto* text = static_cast<wchar_t*>(std::malloc((data->size() + 1) * sizeof(wchar_t)));
  if (text == nullptr) return nullptr;
  std::wmemcpy(text, data->data(), data->size());
  text[data->size()] = L'\0';
  return text;
}

std::wstring ServiceImagePath(const std::wstring& executable) {
  // A blank or a tab ends an unquoted program token; a quoted one ends at
  // the next quote, so a path holding both cannot be written at all.
  if (executable.find_first_of(L" \t") == std::wstring::npos) return executable;
  if (executable.find(L'"') != std::wstring::npos) return std::wstring();
  return L"\"" + executable + L"\"";
}

int RegisterSendralService(platform::registry::View registryView) {
  auto manager = OpenManager("DeleteService");
  if (!manager) return 1;
  Removal removal;
  if (StopAndDelete(*manager, &removal, true) != 0) return 1;
  std::optional<std::wstring> executable = ServerExecutable(registryView);
  if (!executable) return 1;
  const std::wstring image = ServiceImagePath(*executable);
  if (image.empty()) {
    PrintSystemError("CreateService", platform::kErrorInvalidParameter);
    return 1;
  }
  uint32_t error = 0;
  const svc::Config config{qx::kServiceName, kDisplayName, image};
  // Only a service on its way out is worth waiting for; one that ignored the
  // stop control stays marked for delete until it ends on its own.
  auto service = removal.goingAway ? CreateAwaitingDeletion(*manager, config, removal.waitHintMs, &error)
                                   : manager->Create(config, &error);
  if (!service) {
    // A service an earlier removal left marked for delete is reported as its
    // deletion failing, as when nobody waited for it.
    const bool stillMarked = removal.markedBefore && error == platform::kErrorServiceMarkedForDelete;
    PrintSystemError(stillMarked ? "DeleteService" : "CreateService", error);
    return 1;
  }
  return 0;
}

int DeleteSendralService() {
  auto manager = OpenManager("DeleteService");
  if (!manager) return 1;
  Removal removal;
  return StopAndDelete(*manager, &removal, false);
}
