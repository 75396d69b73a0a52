#include "platform/posix/emulation/service_channel.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cwctype>
#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/files.h"
#include "platform/posix/text.h"
#include "platform/posix/unique_fd.h"
#include "platform/registry.h"
#include "platform/system.h"

namespace platform::service::posix {

std::string Utf8(const std::wstring& text) { return platform::posix::NarrowFromWide(text); }

namespace {

constexpr const char* kServicesKey = "SYSTEM\\CurrentControlSet\\Services\\";

std::string ServicesDir() { return platform::SystemRoot() + "/services"; }

void RemoveRunState(const std::string& dir) {
  const std::string tombstone = dir + kTombstoneMark + std::to_string(getpid());
  std::error_code ignored;
  std::filesystem::remove_all(tombstone, ignored);  // left by a killed process of the same id
  std::filesystem::rename(dir, tombstone, ignored);
  std::filesystem::remove_all(tombstone, ignored);
}

}  // namespace

std::string ConfigKey(const std::wstring& name) { return kServicesKey + Utf8(name); }

std::string RunStateDir(const std::wstring& name) {
  // Service names compare without regard to letter case.
  std::wstring folded;
  for (wchar_t c : name) folded += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return ServicesDir() + "/" + Utf8(folded);
}

std::optional<ChannelStatus> ReadChannelStatus(const std::string& dir) {
  std::optional<std::string> text = platform::files::ReadAll(dir + "/status");
  if (!text) return std::nullopt;
  std::istringstream in(*text);
  uint32_t state = 0;
  uint32_t accepts = 0;
  ChannelStatus result;
  if (!(in >> state >> result.status.waitHintMs >> accepts >> result.pid >> result.controlsHandled)) {
    return std::nullopt;
  }
  if (state < static_cast<uint32_t>(State::Stopped) || state > static_cast<uint32_t>(State::Paused)) {
    return std::nullopt;
  }
  result.status.state = static_cast<State>(state);
  result.status.acceptsStop = accepts != 0;
  return result;
}

bool WriteChannelStatus(const std::string& dir, const ChannelStatus& status) {
  std::ostringstream out;
  out << static_cast<uint32_t>(status.status.state) << ' ' << status.status.waitHintMs << ' '
      << (status.status.acceptsStop ? 1 : 0) << ' ' << status.pid << ' ' << status.controlsHandled << '\n';
  return platform::files::WriteAtomically(dir + "/status", out.str());
}

bool ProcessAlive(const std::string& dir) {
  // Closing the descriptor also drops the lock if we just took it.
  const platform::posix::unique_fd fd(open((dir + "/lock").c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return false;
  return flock(fd.get(), LOCK_EX | LOCK_NB) != 0;
}

bool MarkedForDeletion(const std::string& dir) {
  std::error_code ignored;
  return std::filesystem::exists(dir + kDeletedMarker, ignored);
}

void RemoveService(const std::wstring& name) {
  platform::registry::DeleteKeyTree(ConfigKey(name));
  RemoveRunState(RunStateDir(name));
}

void ClearRemnants() {
  // The names first: the removals below change the folder being read.
  std::vector<std::string> folders;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(ServicesDir(), ec), end; !ec && it != end; it.increment(ec)) {
    folders.push_back(it->path().filename().string());
  }
  for (const std::string& folder : folders) {
    const std::string dir = ServicesDir() + "/" + folder;
    if (folder.find(kTombstoneMark) != std::string::npos) {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    } else if (!platform::registry::KeyExists(kServicesKey + folder) && !ProcessAlive(dir)) {
      RemoveRunState(dir);
    }
  }
}

}  // namespace platform::service::posix
