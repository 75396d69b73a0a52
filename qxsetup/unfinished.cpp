/*
 * Keeps the names of unfinished objects in one registry value, reading a missing value and an
 * empty one alike as nothing unfinished.
 */
#include "qxsetup/unfinished.h"

#include "platform/syserror.h"
#include "qxsetup/keys.h"
#include "qxsetup/ntregistryA.h"
#include "qxsetup/values.h"

namespace {

constexpr const char* kValue = "Unfinished";

}  // namespace

std::string RegistryUnfinishedObjectRecord::Name() const {
  return qx::RegistryString(qx::kServerKey, kValue, registryView_).value_or(std::string());
}

bool RegistryUnfinishedObjectRecord::Set(const std::string& names) {
  if (names.empty()) return Clear();
  // The writer never creates the key, so this gives false when the server key is missing.
  return SetRegistryStringA(qx::kServerKey, kValue, names.c_str(), registryView_) == 1;
}

bool RegistryUnfinishedObjectRecord::Clear() {
  const uint32_t error = platform::registry::DeleteValue(qx::kServerKey, kValue, registryView_);
  return error == 0 || error == platform::kErrorFileNotFound;
}

bool ForgetEmptyUnfinishedRecord(platform::registry::View registryView) {
  RegistryUnfinishedObjectRecord record(registryView);
  // A recorded name short-circuits the test, so Clear runs only when there is none.
  return !record.Name().empty() || record.Clear();
}
