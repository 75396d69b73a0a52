// The registry on Linux: HKEY_LOCAL_MACHINE kept in the emulated machine's
// hive file (see hive_store.h for how it is read and written).
#include "platform/registry.h"

#include <unistd.h>

#include <cctype>
#include <memory>

#include "platform/common/registry_data.h"
#include "platform/posix/hive_store.h"
#include "platform/posix/text.h"
#include "platform/syserror.h"

namespace platform::posix {

namespace {

constexpr const char* kComputerNameKey = "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName";

// Windows keeps the computer name as the host's first label, in capitals,
// at most 15 characters.
std::string HostComputerName() {
  char host[256] = {};
  // One byte less than the buffer is offered, so the zeroed last byte still ends the string when a
  // long name is cut.
  if (::gethostname(host, sizeof host - 1) != 0) return std::string();
  std::string name(host);
  // Without a dot, find gives npos and the whole name is kept. From build-server-eu-01.lan the
  // label build-server-eu-01 is cut to build-server-eu, 15 characters, and then becomes
  // BUILD-SERVER-EU.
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

// A value in the hive wins; the computer name is taken from the host only when the hive, the key
// or the value is missing. That answer is not written back, so KeyExists and DeleteValue, which
// look only in the hive, may not find what a read returns. The data is copied out because the
// pointers reach into the hive, which may go with this function's shared_ptr.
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
  // Low byte first: the bytes 34 12 become the unit 0x1234, and 01 00 00 00 become the units 1 and
  // 0. An odd last byte is dropped, so a single byte gives an empty string.
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    units += static_cast<wchar_t>(static_cast<unsigned char>(data[i]) | (static_cast<unsigned char>(data[i + 1]) << 8));
  }
  return units;
}

// Sets a value only in a key that exists; otherwise the callback ends with kErrorFileNotFound, so
// callers need CreateKey first. Lookup and change share one callback and so work on the same hive.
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

// Gives the bytes as stored, any closing zero included, but not their type. A caller who wants
// plain text cuts at the first zero, as ImagePath in the service manager does.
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

// Nothing is appended here, unlike in WriteString: for a text type the caller's bytes have to
// bring their own terminators.
uint32_t WriteRaw(std::string_view key, std::string_view name, ValueType type, std::string_view bytes,
                  View /*one view*/) {
  return posix::WriteValue(key, name, static_cast<uint32_t>(type), std::string(bytes));
}

uint32_t WriteDword(std::string_view key, std::string_view name, uint32_t value, View /*one view*/) {
  return posix::WriteValue(key, name, static_cast<uint32_t>(ValueType::Dword), DwordBytes(value));
}

uint32_t WriteMultiString(std::string_view key, std::string_view name, const std::vector<std::string>& items,
                          View /*one view*/) {
  return posix::WriteValue(key, name, static_cast<uint32_t>(ValueType::MultiString), JoinMultiString(items));
}

std::optional<std::vector<std::string>> ReadMultiString(std::string_view key, std::string_view name, View view) {
  std::optional<std::string> data = ReadValue(key, name, view);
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
        // A missing key and a missing value give the same code, so the caller cannot tell which it
        // was.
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
  // A null hive counts as one without the key.
  return hive && hive->FindKey(key) != nullptr;
}

}  // namespace platform::registry
