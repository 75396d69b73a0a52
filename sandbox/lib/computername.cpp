#include "sandbox/lib/computername.h"

#include <optional>

#include "platform/files.h"
#include "platform/registry.h"
#include "qxsetup/keys.h"

namespace sandbox {

namespace {

namespace reg = platform::registry;

// "absent", or "value " followed by the value's stored bytes.
std::string KeptFile(const std::string& dir) { return dir + "/computer-name.before"; }
constexpr char kAbsent[] = "absent";
constexpr char kValue[] = "value ";

bool KeepComputerName(const std::string& dir) {
  if (platform::files::ReadAll(KeptFile(dir))) return true;  // the name before the first create
  const std::optional<std::string> stored =
      reg::ReadValue(qx::kComputerNameKey, qx::kComputerNameValue, reg::View::Native);
  return platform::files::WriteAtomically(KeptFile(dir), stored ? kValue + *stored : std::string(kAbsent));
}

}  // namespace

bool SetComputerName(const std::string& dir, const std::string& name) {
  return KeepComputerName(dir) && reg::CreateKey(qx::kComputerNameKey, reg::View::Native) == 0 &&
         reg::WriteString(qx::kComputerNameKey, qx::kComputerNameValue, name, reg::View::Native) == 0;
}

bool RestoreComputerName(const std::string& dir) {
  const std::optional<std::string> kept = platform::files::ReadAll(KeptFile(dir));
  if (!kept) return true;
  const std::string valuePrefix = kValue;
  bool restored = false;
  if (*kept == kAbsent) {
    const uint32_t error = reg::DeleteValue(qx::kComputerNameKey, qx::kComputerNameValue, reg::View::Native);
    restored = error == 0 || !reg::ReadValue(qx::kComputerNameKey, qx::kComputerNameValue, reg::View::Native);
  } else if (kept->rfind(valuePrefix, 0) == 0) {
    restored = reg::WriteRaw(qx::kComputerNameKey, qx::kComputerNameValue, reg::ValueType::String,
                             kept->substr(valuePrefix.size()), reg::View::Native) == 0;
  }
  return restored && platform::files::DeleteFile(KeptFile(dir)) == 0;
}

}  // namespace sandbox
