#include "platform/capture.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/detail/capture_child.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"

namespace platform::capture {

namespace {

using win32::UniqueHandle;

// An inheritable temporary file that is deleted once every handle is closed.
// Files rather than pipes: a process the child leaves running (a detached
// server) may keep the child's handles, and a pipe would then never end.
UniqueHandle TemporaryFile() {
  wchar_t folder[MAX_PATH + 1] = {};
  wchar_t path[MAX_PATH + 1] = {};
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"qxc", 0, path) == 0) {
    return UniqueHandle();
  }
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return UniqueHandle(CreateFileW(path, GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
}

intptr_t Native(const UniqueHandle& handle) { return reinterpret_cast<intptr_t>(handle.get()); }

// The pseudo console calls, found at run time (declared only for newer
// Windows targets than ours).
using CreatePseudoConsoleCall = HRESULT(WINAPI*)(COORD, HANDLE, HANDLE, DWORD, void**);
using ClosePseudoConsoleCall = void(WINAPI*)(void*);
constexpr DWORD_PTR kPseudoConsoleAttribute = 0x00020016;  // PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE
// Wide enough that no line of the programs wraps.
constexpr SHORT kConsoleColumns = 2000;

FARPROC KernelCall(const char* name) {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  return kernel != nullptr ? GetProcAddress(kernel, name) : nullptr;
}

struct Pipe {
  UniqueHandle read;
  UniqueHandle write;
  bool Open() {
    HANDLE r = nullptr, w = nullptr;
    if (!CreatePipe(&r, &w, nullptr, 0)) return false;
    read.reset(r);
    write.reset(w);
    return true;
  }
};

struct ScreenReader {
  HANDLE pipe;
  std::string shown;
  static DWORD WINAPI Run(void* self) {
    auto* reader = static_cast<ScreenReader*>(self);
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(reader->pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) reader->shown.append(buffer, n);
    return 0;
  }
};

// Starts the command line with the pseudo console as its console.
bool StartOnConsole(void* console, std::wstring* line, PROCESS_INFORMATION* started) {
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return false;
  bool ok =
      UpdateProcThreadAttribute(attributes, 0, kPseudoConsoleAttribute, console, sizeof console, nullptr, nullptr) != 0;
  STARTUPINFOEXW info = {};
  info.StartupInfo.cb = sizeof info;
  info.lpAttributeList = attributes;
  ok = ok && CreateProcessW(nullptr, line->data(), nullptr, nullptr, FALSE, EXTENDED_STARTUPINFO_PRESENT, nullptr,
                            nullptr, &info.StartupInfo, started) != 0;
  DeleteProcThreadAttributeList(attributes);
  return ok;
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
  UniqueHandle in = TemporaryFile(), out = TemporaryFile(), err = TemporaryFile();
  if (!in || !out || !err) return std::nullopt;
  DWORD written = 0;
  if (!input.empty()) WriteFile(in.get(), input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  SetFilePointer(in.get(), 0, nullptr, FILE_BEGIN);

  std::optional<process::Process> child = detail::StartWithStreams(commandLine, Native(in), Native(out), Native(err));
  if (!child) return std::nullopt;

  Output result;
  result.exitCode = detail::WaitForExitCode(*child);
  result.out = ReadFrom(out.get());
  result.err = ReadFrom(err.get());
  return result;
}

// A pseudo console (Windows 10 1809 and later, Wine): the child's standard
// streams are a real console, and what the console shows comes back as
// UTF-8 text with the console's control sequences. Looked up at run time, so
// the tools still start on older Windows, where there is none.
std::optional<Output> RunInTerminal(const std::string& commandLine, const std::string& input) {
  const auto create = reinterpret_cast<CreatePseudoConsoleCall>(KernelCall("CreatePseudoConsole"));
  const auto close = reinterpret_cast<ClosePseudoConsoleCall>(KernelCall("ClosePseudoConsole"));
  std::optional<std::wstring> line = win32::Widen(commandLine);
  if (create == nullptr || close == nullptr || !line) return std::nullopt;
  Pipe keyboard, screen;
  if (!keyboard.Open() || !screen.Open()) return std::nullopt;
  void* console = nullptr;
  if (FAILED(create(COORD{kConsoleColumns, 50}, keyboard.read.get(), screen.write.get(), 0, &console))) {
    return std::nullopt;
  }
  keyboard.read.reset();
  screen.write.reset();

  // Drained all the time: a console whose output is not read stops its child.
  ScreenReader reader{screen.read.get(), {}};
  UniqueHandle readerThread(CreateThread(nullptr, 0, ScreenReader::Run, &reader, 0, nullptr));
  PROCESS_INFORMATION started = {};
  const bool ok = readerThread && StartOnConsole(console, &*line, &started);
  std::optional<Output> result;
  if (ok) {
    UniqueHandle child(started.hProcess);
    UniqueHandle thread(started.hThread);
    DWORD written = 0;
    if (!input.empty())
      WriteFile(keyboard.write.get(), input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    WaitForSingleObject(child.get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.get(), &code);
    result = Output{code, {}, {}};
  }
  close(console);  // ends the screen pipe once the console has shown everything
  if (readerThread) WaitForSingleObject(readerThread.get(), INFINITE);
  if (result) result->out = reader.shown;
  return result;
}

}  // namespace platform::capture
