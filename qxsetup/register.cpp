#include "qxsetup/register.h"

#include <cstdlib>
#include <cwchar>
#include <optional>

#include "messages/msgtable.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/service.h"
#include "platform/syserror.h"
#include "qxsetup/error.h"
#include "qxsetup/qxinstall.h"

namespace {

namespace svc = platform::service;

constexpr const wchar_t* kServerKey = L"SOFTWARE\\Quenmar\\Hallgard Sendral\\4.1";
constexpr const wchar_t* kServiceName = L"RKWeb";
constexpr const wchar_t* kDisplayName = L"Hallgard Sendral";

std::optional<svc::Manager> OpenManager(const char* label) {
  uint32_t error = 0;
  auto manager = svc::Manager::Open(&error);
  if (!manager) PrintSystemError(label, error);
  return manager;
}

// Stops (without waiting) and deletes the service; 1 when the deletion
// failed. A service that does not exist counts as deleted.
int StopAndDelete(svc::Manager& manager) {
  uint32_t error = 0;
  auto service = manager.OpenExisting(kServiceName, &error);
  if (!service) return 0;
  service->Stop();  // whether it stopped shows in the deletion alone
  error = service->Delete();
  if (error != 0) {
    PrintSystemError("DeleteService", error);
    return 1;
  }
  return 0;
}

// The executable path of the service, or an empty optional after telling
// the user that the server's path is missing. The box is shown even in
// silent mode: it is the only report of this failure.
std::optional<std::wstring> ServerExecutable() {
  wchar_t* path = GetQXPath(kServerKey, L"Path", ProductView());
  if (path == nullptr) {
    platform::msgbox::Show({win32_catgets(MSG_NO_REGISTRY_INFO), std::string("GetQXPath"),
                            platform::msgbox::Buttons::Ok, platform::msgbox::Icon::Information, false});
    return std::nullopt;
  }
  std::wstring executable = std::wstring(path) + L"\\bin\\sendrald.exe";
  std::free(path);
  return executable;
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
  if (executable.find(L' ') == std::wstring::npos) return executable;
  return L"\"" + executable + L"\"";
}

int RegisterSendralService() {
  auto manager = OpenManager("DeleteService");
  if (!manager) return 1;
  if (StopAndDelete(*manager) != 0) return 1;
  std::optional<std::wstring> executable = ServerExecutable();
  if (!executable) return 1;
  uint32_t error = 0;
  auto service = manager->Create({kServiceName, kDisplayName, ServiceImagePath(*executable)}, &error);
  if (!service) {
    PrintSystemError("CreateService", error);
    return 1;
  }
  return 0;
}

int DeleteSendralService() {
  auto manager = OpenManager("DeleteService");
  if (!manager) return 1;
  return StopAndDelete(*manager);
}
