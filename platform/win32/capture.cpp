#include "platform/capture.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/text.h"

namespace platform::capture {

namespace {

// A kernel handle that closes itself.
class unique_handle {
 public:
  explicit unique_handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  unique_handle(unique_handle&& other) noexcept : h_(other.release()) {}
  unique_handle& operator=(unique_handle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  unique_handle(const unique_handle&) = delete;
  unique_handle& operator=(const unique_handle&) = delete;
  ~unique_handle() { reset(); }
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  HANDLE release() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }
  void reset(HANDLE h = INVALID_HANDLE_VALUE) {
    if (valid()) CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_;
};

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
  return unique_handle(CreateFileW(path, GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
}

std::string ReadFrom(HANDLE file) {
  std::string text;
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
  return text;
}

}  // namespace

std::optional<Output> Run(const std::string& commandLine, const std::string& input) {
  unique_handle in = TemporaryFile(), out = TemporaryFile(), err = TemporaryFile();
  if (!in.valid() || !out.valid() || !err.valid()) return std::nullopt;
  DWORD written = 0;
  if (!input.empty()) WriteFile(in.get(), input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  SetFilePointer(in.get(), 0, nullptr, FILE_BEGIN);

  const std::optional<std::wstring> wideLine = win32::Widen(commandLine);
  if (!wideLine) return std::nullopt;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.get();
  startup.hStdOutput = out.get();
  startup.hStdError = err.get();
  PROCESS_INFORMATION info = {};
  std::vector<wchar_t> line(wideLine->begin(), wideLine->end());
  line.push_back(L'\0');
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &info)) {
    return std::nullopt;
  }
  unique_handle process(info.hProcess);
  CloseHandle(info.hThread);
  WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.get(), &code);

  Output result;
  result.exitCode = code;
  result.out = ReadFrom(out.get());
  result.err = ReadFrom(err.get());
  return result;
}

std::optional<Output> RunInTerminal(const std::string&, const std::string&) { return std::nullopt; }

}  // namespace platform::capture
