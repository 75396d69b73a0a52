#include "qxsetup/unfinished.h"

#include <algorithm>

#include "platform/syserror.h"
#include "qxsetup/keys.h"
#include "qxsetup/ntregistryA.h"
#include "qxsetup/values.h"

namespace {

constexpr const char* kValue = "Unfinished";

}  // namespace

std::vector<std::string> UnfinishedNamesIn(const std::string& text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (end > start) names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

std::string UnfinishedRecordText(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : "\n") + name;
  return text;
}

std::vector<std::string> RegistryUnfinishedObjectRecord::Names() const {
  return UnfinishedNamesIn(qx::RegistryString(qx::kServerKey, kValue, registryView_).value_or(std::string()));
}

bool RegistryUnfinishedObjectRecord::SetNames(const std::vector<std::string>& names) {
  const std::string text = UnfinishedRecordText(names);
  if (text.empty()) return Clear();
  return SetRegistryStringA(qx::kServerKey, kValue, text.c_str(), registryView_) == 1;
}

bool RegistryUnfinishedObjectRecord::Clear() {
  const uint32_t error = platform::registry::DeleteValue(qx::kServerKey, kValue, registryView_);
  return error == 0 || error == platform::kErrorFileNotFound;
}

bool ForgetEmptyUnfinishedRecord(platform::registry::View registryView) {
  RegistryUnfinishedObjectRecord record(registryView);
  return !record.Names().empty() || record.Clear();
}
