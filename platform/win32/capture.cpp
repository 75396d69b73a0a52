/*
 * Runs a command line with its standard streams bound to three temporary files and returns its
 * exit code with what it wrote. The input is stored in full before the child starts, and both
 * outputs are read after the wait for its exit code, so nothing has to be pumped meanwhile. An
 * empty result means that a file or the child could not be made.
 */
#include "platform/capture.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/common/capture_child.h"
#include "platform/win32/handles.h"

namespace platform::capture {

namespace {

using win32::unique_handle;

// An inheritable temporary file that is deleted once every handle is closed.
// Files rather than pipes: a process the child leaves running (a detached
// server) may keep the child's handles, and a pipe would then never end.
unique_handle TemporaryFile() {
  wchar_t folder[MAX_PATH + 1] = {};
  wchar_t path[MAX_PATH + 1] = {};
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"qxc", 0, path) == 0) {
    return unique_handle();
  }
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  // GetTempFileNameW, given 0, has already created the file under this name, so CREATE_NEW would
  // fail here.
  return unique_handle(CreateFileW(path, GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
}

intptr_t Native(const unique_handle& handle) { return reinterpret_cast<intptr_t>(handle.get()); }

std::string ReadFrom(HANDLE file) {
  std::string text;
  // An inherited handle shares its file position, so the child's output leaves it at the end.
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
  return text;
}

}  // namespace

std::optional<Output> Run(const std::string& commandLine, const std::string& input) {
  unique_handle in = TemporaryFile(), out = TemporaryFile(), err = TemporaryFile();
  if (!in || !out || !err) return std::nullopt;
  DWORD written = 0;
  if (!input.empty()) WriteFile(in.get(), input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  // Writing 5 bytes leaves the shared position at 5, where the child would find no input.
  SetFilePointer(in.get(), 0, nullptr, FILE_BEGIN);

  std::optional<process::Process> child = detail::StartWithStreams(commandLine, Native(in), Native(out), Native(err));
  if (!child) return std::nullopt;

  Output result;
  result.exitCode = detail::WaitForExitCode(*child);
  result.out = ReadFrom(out.get());
  result.err = ReadFrom(err.get());
  return result;
}

std::optional<Output> RunInTerminal(const std::string&, const std::string&) { return std::nullopt; }

}  // namespace platform::capture
