#include <windows.h>

#include <thread>
#include <vector>

#include "platform/capture.h"

namespace platform::capture {

namespace {

// A kernel handle that closes itself.
class unique_handle {
 public:
  explicit unique_handle(HANDLE h = nullptr) : h_(h) {}
  unique_handle(unique_handle&& other) noexcept : h_(other.release()) {}
  unique_handle& operator=(unique_handle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  unique_handle(const unique_handle&) = delete;
  unique_handle& operator=(const unique_handle&) = delete;
  ~unique_handle() { reset(); }
  HANDLE get() const { return h_; }
  HANDLE* put() {
    reset();
    return &h_;
  }
  HANDLE release() {
    HANDLE h = h_;
    h_ = nullptr;
    return h;
  }
  void reset(HANDLE h = nullptr) {
    if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_;
};

// A pipe whose `child` end is inheritable and whose `parent` end is not.
bool MakePipe(bool childReads, unique_handle* parent, unique_handle* child) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 0)) return false;
  parent->reset(childReads ? write : read);
  child->reset(childReads ? read : write);
  SetHandleInformation(parent->get(), HANDLE_FLAG_INHERIT, 0);
  return true;
}

void ReadAll(HANDLE from, std::string* into) {
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(from, buffer, sizeof buffer, &n, nullptr) && n > 0) into->append(buffer, n);
}

}  // namespace

std::optional<Output> Run(const std::string& commandLine, const std::string& input) {
  unique_handle inParent, inChild, outParent, outChild, errParent, errChild;
  if (!MakePipe(true, &inParent, &inChild) || !MakePipe(false, &outParent, &outChild) ||
      !MakePipe(false, &errParent, &errChild)) {
    return std::nullopt;
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inChild.get();
  startup.hStdOutput = outChild.get();
  startup.hStdError = errChild.get();
  PROCESS_INFORMATION info = {};
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &info)) {
    return std::nullopt;
  }
  unique_handle process(info.hProcess);
  CloseHandle(info.hThread);
  inChild.reset();
  outChild.reset();
  errChild.reset();

  Output result;
  std::thread outReader(ReadAll, outParent.get(), &result.out);
  std::thread errReader(ReadAll, errParent.get(), &result.err);
  DWORD written = 0;
  if (!input.empty()) WriteFile(inParent.get(), input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  inParent.reset();
  outReader.join();
  errReader.join();
  WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.get(), &code);
  result.exitCode = code;
  return result;
}

std::optional<Output> RunInTerminal(const std::string&, const std::string&) { return std::nullopt; }

}  // namespace platform::capture
