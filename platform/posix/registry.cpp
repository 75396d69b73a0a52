// The registry on Linux: HKEY_LOCAL_MACHINE kept in the emulated machine's
// hive file (see hive_store.h for how it is read and written).
#include "platform/registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>

#include "platform/detail/multistring.h"
#include "platform/posix/fileio.h"
#include "platform/posix/hive_store.h"
#include "platform/posix/text.h"
#include "platform/syserror.h"
#include "platform/system.h"

namespace platform::posix {

namespace {

constexpr const char* kComputerNameKey = "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName";
constexpr const char* kSessionManagerKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const char* kPendingRenames = "PendingFileRenameOperations";

// Each unparsable hive is reported once per process, not at every read.
void ReportUnparsable(const std::string& path, const HiveParseError& error) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  std::lock_guard<std::mutex> guard(mutex);
  if (!reported.insert(path).second) return;
  std::fprintf(stderr, "%s:%d: the registry hive cannot be read (%s); it is treated as missing and left unchanged\n",
               path.c_str(), error.line, error.reason.c_str());
}

bool HiveWritable(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT;
}

bool FolderWritable(const std::string& path) { return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

}  // namespace

std::string HivePath() { return SystemRoot() + "/registry.reg"; }

namespace {

// The hive this process read or wrote last, with the text it stands for: a
// hive whose file still holds that text is not parsed again (a run reads
// the same large hive many times).
struct ParsedHive {
  std::string text;
  std::shared_ptr<const Hive> hive;
};

std::mutex& CacheMutex() {
  static std::mutex mutex;
  return mutex;
}

ParsedHive& Cache() {
  static ParsedHive cache;
  return cache;
}

std::shared_ptr<const Hive> CachedFor(const std::string& text) {
  std::lock_guard<std::mutex> guard(CacheMutex());
  return Cache().hive && Cache().text == text ? Cache().hive : nullptr;
}

void Remember(std::string text, std::shared_ptr<const Hive> hive) {
  std::lock_guard<std::mutex> guard(CacheMutex());
  Cache() = ParsedHive{std::move(text), std::move(hive)};
}

// The hive the text stands for; null when it is not a hive (reported once).
std::shared_ptr<const Hive> Parsed(const std::string& path, std::string text) {
  if (std::shared_ptr<const Hive> cached = CachedFor(text)) return cached;
  HiveParseError parseError;
  std::optional<Hive> hive = Hive::Parse(text, &parseError);
  if (!hive) {
    ReportUnparsable(path, parseError);
    return nullptr;
  }
  auto parsed = std::make_shared<const Hive>(std::move(*hive));
  Remember(std::move(text), parsed);
  return parsed;
}

}  // namespace

std::shared_ptr<const Hive> LoadHive() {
  const std::string path = HivePath();
  int error = 0;
  std::optional<std::string> text = ReadWholeFile(path, &error);
  if (!text) return nullptr;
  return Parsed(path, std::move(*text));
}

uint32_t ModifyHive(const std::function<uint32_t(Hive&)>& change, bool createWhenMissing) {
  const std::string path = HivePath();
  UniqueFd lock;
  if (const int error = LockExclusive(path, &lock); error != 0) {
    // No lock file and no right to make one: the missing right is what
    // Windows reports, not a missing file.
    if (error == ENOENT && !FolderWritable(SystemRoot())) return kErrorAccessDenied;
    return WindowsErrorFromErrno(error);
  }
  int error = 0;
  std::optional<std::string> text = ReadWholeFile(path, &error);
  if (!text && error != ENOENT) return WindowsErrorFromErrno(error);
  if (!text && !createWhenMissing) return kErrorFileNotFound;
  std::shared_ptr<const Hive> current = text ? Parsed(path, std::move(*text)) : std::make_shared<const Hive>();
  if (!current) return kErrorBadDb;
  // A hive the user may not write refuses every change, as Windows refuses a
  // key opened for writing without the right.
  if (!HiveWritable(path)) return kErrorAccessDenied;
  auto hive = std::make_shared<Hive>(*current);
  if (const uint32_t result = change(*hive); result != kErrorSuccess) return result;
  std::string updated = hive->Serialize();
  if (const int written = ReplaceFileAtomically(path, updated); written != 0) return WindowsErrorFromErrno(written);
  Remember(std::move(updated), std::move(hive));
  return kErrorSuccess;
}

uint32_t RecordPendingDelete(const std::string& path) {
  return ModifyHive(
      [&](Hive& hive) {
        HiveKey& key = hive.CreateKey(kSessionManagerKey);
        std::string data;
        if (const HiveValue* existing = Hive::FindValue(key, kPendingRenames)) {
          data = existing->data;
          if (!data.empty() && data.back() == '\0') data.pop_back();  // the list's own end
        }
        data += "\\??\\" + path + '\0' + '\0' + '\0';
        Hive::SetValue(key, kPendingRenames, static_cast<uint32_t>(registry::ValueType::MultiString), data);
        return kErrorSuccess;
      },
      true);
}

namespace {

// Windows keeps the computer name as the host's first label, in capitals,
// at most 15 characters.
std::string HostComputerName() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return std::string();
  std::string name(host);
  name = name.substr(0, name.find('.')).substr(0, 15);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

bool IsComputerNameValue(std::string_view key, std::string_view name) {
  return EqualIgnoringCase(NormalizeKeyPath(key), kComputerNameKey) && EqualIgnoringCase(name, "ComputerName");
}

struct StoredValue {
  uint32_t type;
  std::string data;
};

std::optional<StoredValue> ReadStored(std::string_view keyPath, std::string_view name) {
  const std::shared_ptr<const Hive> hive = LoadHive();
  const HiveKey* key = hive ? hive->FindKey(keyPath) : nullptr;
  const HiveValue* value = key ? Hive::FindValue(*key, name) : nullptr;
  if (value != nullptr) return StoredValue{value->type, value->data};
  if (IsComputerNameValue(keyPath, name)) {
    const std::string host = HostComputerName();
    if (!host.empty()) return StoredValue{static_cast<uint32_t>(registry::ValueType::String), host + '\0'};
  }
  return std::nullopt;
}

bool IsTextType(uint32_t type) {
  using registry::ValueType;
  return type == static_cast<uint32_t>(ValueType::String) || type == static_cast<uint32_t>(ValueType::ExpandString) ||
         type == static_cast<uint32_t>(ValueType::MultiString);
}

// Binary data read through the wide interface arrives as 16-bit units.
std::wstring BytesAsWideUnits(const std::string& data) {
  std::wstring units;
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    units += static_cast<wchar_t>(static_cast<unsigned char>(data[i]) | (static_cast<unsigned char>(data[i + 1]) << 8));
  }
  return units;
}

uint32_t WriteValue(std::string_view keyPath, std::string_view name, uint32_t type, std::string data) {
  return ModifyHive(
      [&](Hive& hive) {
        HiveKey* key = hive.FindKey(keyPath);
        if (key == nullptr) return kErrorFileNotFound;
        Hive::SetValue(*key, name, type, data);
        return kErrorSuccess;
      },
      false);
}

}  // namespace

}  // namespace platform::posix

// The emulated machine has a single registry view: every View names it.
namespace platform::registry {

using posix::Hive;
using posix::HiveKey;

std::optional<std::string> ReadValue(std::string_view key, std::string_view name, View /*one view*/) {
  auto stored = posix::ReadStored(key, name);
  if (!stored) return std::nullopt;
  return stored->data;
}

std::optional<std::wstring> ReadValueWide(std::wstring_view key, std::wstring_view name, View /*one view*/) {
  auto stored = posix::ReadStored(posix::NarrowFromWide(key), posix::NarrowFromWide(name));
  if (!stored) return std::nullopt;
  if (posix::IsTextType(stored->type)) return posix::WideFromNarrow(stored->data);
  return posix::BytesAsWideUnits(stored->data);
}

uint32_t WriteString(std::string_view key, std::string_view name, std::string_view text, View /*one view*/) {
  return posix::WriteValue(key, name, static_cast<uint32_t>(ValueType::String), std::string(text) + '\0');
}

uint32_t WriteRaw(std::string_view key, std::string_view name, ValueType type, std::string_view bytes,
                  View /*one view*/) {
  return posix::WriteValue(key, name, static_cast<uint32_t>(type), std::string(bytes));
}

uint32_t WriteDword(std::string_view key, std::string_view name, uint32_t value, View /*one view*/) {
  std::string bytes(4, '\0');
  for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
  return posix::WriteValue(key, name, static_cast<uint32_t>(ValueType::Dword), bytes);
}

uint32_t WriteMultiString(std::string_view key, std::string_view name, const std::vector<std::string>& items,
                          View /*one view*/) {
  std::string data;
  for (const std::string& item : items) data += item + '\0';
  data += '\0';
  return posix::WriteValue(key, name, static_cast<uint32_t>(ValueType::MultiString), data);
}

std::optional<std::vector<std::string>> ReadMultiString(std::string_view key, std::string_view name,
                                                        View /*one view*/) {
  std::optional<std::string> data = ReadValue(key, name);
  if (!data) return std::nullopt;
  return SplitMultiString(*data);
}

uint32_t CreateKey(std::string_view key, View /*one view*/) {
  return posix::ModifyHive(
      [&](Hive& hive) {
        hive.CreateKey(key);
        return kErrorSuccess;
      },
      true);
}

uint32_t DeleteValue(std::string_view key, std::string_view name, View /*one view*/) {
  return posix::ModifyHive(
      [&](Hive& hive) {
        HiveKey* found = hive.FindKey(key);
        if (found == nullptr || !Hive::DeleteValue(*found, name)) return kErrorFileNotFound;
        return kErrorSuccess;
      },
      false);
}

uint32_t DeleteKeyTree(std::string_view key, View /*one view*/) {
  return posix::ModifyHive([&](Hive& hive) { return hive.DeleteKeyTree(key) ? kErrorSuccess : kErrorFileNotFound; },
                           false);
}

bool KeyExists(std::string_view key, View /*one view*/) {
  const std::shared_ptr<const Hive> hive = posix::LoadHive();
  return hive && hive->FindKey(key) != nullptr;
}

}  // namespace platform::registry
