#include "qxsetup/ntregistryA.h"

#include <cstdlib>
#include <cstring>

#include "platform/registry.h"
#include "qxsetup/keys.h"

char* GetRegistryStringA(const char* keyPath, const char* valueName, platform::registry::View view) {
  const std::optional<std::string> data = platform::registry::ReadValue(keyPath, valueName, view);
  if (!data) return nullptr;
  // Room for a terminating zero of our own: a value stored without one still
  // comes back terminated.
  char* text = static_cast<char*>(std::malloc(data->size() + 1));
  if (text == nullptr) return nullptr;
  std::memcpy(text, data->data(), data->size());
  text[data->size()] = '\0';
  return text;
}

int SetRegistryStringA(const char* keyPath, const char* valueName, const char* text, platform::registry::View view) {
  return platform::registry::WriteString(keyPath, valueName, text, view) == 0 ? 1 : 0;
}

char* GetComputerNameString() {
  char* name = GetRegistryStringA(qx::kComputerNameKey, qx::kComputerNameValue, platform::registry::View::Native);
  if (name == nullptr) return nullptr;
  const auto isControl = [](unsigned char c) { return c < 0x20 || c == 0x7F; };
  bool usable = *name != '\0';
  for (const char* c = name; *c != '\0'; ++c) usable = usable && !isControl(static_cast<unsigned char>(*c));
  if (usable) return name;
  std::free(name);
  return nullptr;
}
