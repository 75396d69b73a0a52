// The emulated hive's file: read through a cache of the last parse, changed
// by a read-modify-write under an exclusive lock, written atomically.
#include "platform/posix/hive_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>

#include "platform/common/pending_deletes.h"
#include "platform/common/registry_data.h"
#include "platform/console.h"
#include "platform/posix/fileio.h"
#include "platform/registry.h"
#include "platform/syserror.h"
#include "platform/system.h"

namespace platform::posix {
namespace {

using files::detail::kPendingRenames;
using files::detail::kSessionManagerKey;

// Each unparsable hive is reported once per process, not at every read.
void ReportUnparsable(const std::string& path, const HiveParseError& error) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  std::lock_guard<std::mutex> guard(mutex);
  if (!reported.insert(path).second) return;
  platform::console::WriteError(path + ":" + std::to_string(error.line) + ": the registry hive cannot be read (" +
                                error.reason + "); it is treated as missing and left unchanged\n");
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
  unique_fd lock;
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

namespace {

// The paths the hive does not list for deletion yet. Paths are compared as
// they are: the emulation's files are named with letter case counting.
std::vector<std::string> NotYetListed(const Hive& hive, const std::vector<std::string>& paths) {
  std::vector<std::string> listed;
  if (const HiveKey* key = hive.FindKey(kSessionManagerKey)) {
    if (const HiveValue* value = Hive::FindValue(*key, kPendingRenames)) {
      listed = files::detail::PendingDeletions(SplitMultiString(value->data));
    }
  }
  return files::detail::NotYetPending(paths, listed, [](const std::string& path) { return path; });
}

}  // namespace

uint32_t RecordPendingDeletes(const std::vector<std::string>& paths) {
  // Paths a purge left before are listed already: the hive is not written
  // again for them (it would grow with every purge of the same folder).
  if (const std::shared_ptr<const Hive> hive = LoadHive(); hive && NotYetListed(*hive, paths).empty()) {
    return kErrorSuccess;
  }
  return ModifyHive(
      [&](Hive& hive) {
        const std::vector<std::string> fresh = NotYetListed(hive, paths);
        HiveKey& key = hive.CreateKey(kSessionManagerKey);
        std::string data;
        if (const HiveValue* existing = Hive::FindValue(key, kPendingRenames)) {
          data = existing->data;
          if (!data.empty() && data.back() == '\0') data.pop_back();  // the list's own end
        }
        for (const std::string& path : fresh) data += "\\??\\" + path + '\0' + '\0';
        data += '\0';
        Hive::SetValue(key, kPendingRenames, static_cast<uint32_t>(registry::ValueType::MultiString), data);
        return kErrorSuccess;
      },
      true);
}

}  // namespace platform::posix
