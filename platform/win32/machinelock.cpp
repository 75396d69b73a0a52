/*
 * Tries a named mutex once, without waiting, as a lock shared by all sessions of the machine. Take
 * gives a lock only when the calling thread owns the mutex, and otherwise reports busy or an error
 * code.
 */
#include "platform/machinelock.h"

#include <windows.h>

#include <string>

#include "platform/win32/handles.h"

namespace platform {

using win32::unique_handle;

struct MachineLock::Impl {
  unique_handle mutex;
  // Runs before the member closes the handle; ReleaseMutex succeeds only on the thread that called
  // Take.
  ~Impl() {
    if (mutex) ReleaseMutex(mutex.get());
  }
};

std::optional<MachineLock> MachineLock::Take(const std::string& name, bool* busy, uint32_t* error, std::string* what) {
  *busy = false;
  *error = 0;
  if (what != nullptr) what->clear();  // a named mutex has no file to name
  const std::wstring global = L"Global\\" + std::wstring(name.begin(), name.end());
  // Not owned at creation, as the name may already exist; the wait decides ownership either way.
  unique_handle mutex(CreateMutexW(nullptr, FALSE, global.c_str()));
  if (!mutex) {
    *error = GetLastError();
    return std::nullopt;
  }
  // An abandoned mutex is one whose holder died: it is ours now.
  const DWORD waited = WaitForSingleObject(mutex.get(), 0);
  if (waited == WAIT_TIMEOUT) {
    *busy = true;
    return std::nullopt;
  }
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    *error = GetLastError();
    return std::nullopt;
  }
  // Made only once the mutex is owned, so the early returns close the handle without releasing.
  auto impl = std::make_unique<Impl>();
  impl->mutex = std::move(mutex);
  return MachineLock(std::move(impl));
}

MachineLock::MachineLock(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MachineLock::MachineLock(MachineLock&&) noexcept = default;
MachineLock& MachineLock::operator=(MachineLock&&) noexcept = default;
MachineLock::~MachineLock() = default;

}  // namespace platform
