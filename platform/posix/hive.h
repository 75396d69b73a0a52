// The emulated HKEY_LOCAL_MACHINE hive: an in-memory model of keys and
// values, read from and written to the text format that regedit imports
// ("REGEDIT4" first, then "[HKEY_LOCAL_MACHINE\\...]" sections with
// "Name"="text", dword: and hex(N): values). Names compare without regard to
// letter case. Every key's parents are present in the model.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::posix {

struct HiveValue {
  std::string name;  // "" is the key's default value ("@")
  uint32_t type = 1;
  std::string data;  // the stored bytes
};

struct HiveKey {
  std::string path;  // "SOFTWARE\\Quenmar", as first written
  std::vector<HiveValue> values;
};

struct HiveParseError {
  int line = 0;
  std::string reason;
};

class Hive {
 public:
  // Empty optional with *error filled when the text is not a hive.
  static std::optional<Hive> Parse(std::string_view text, HiveParseError* error);
  std::string Serialize() const;

  HiveKey* FindKey(std::string_view path);
  const HiveKey* FindKey(std::string_view path) const;
  // The key, created with its missing parents when absent.
  HiveKey& CreateKey(std::string_view path);
  // Removes the key with everything below it; false when it was absent.
  bool DeleteKeyTree(std::string_view path);

  static HiveValue* FindValue(HiveKey& key, std::string_view name);
  static const HiveValue* FindValue(const HiveKey& key, std::string_view name);
  // Stores the value, replacing one of the same name.
  static void SetValue(HiveKey& key, std::string_view name, uint32_t type, std::string_view data);
  static bool DeleteValue(HiveKey& key, std::string_view name);

 private:
  HiveKey* FindFolded(const std::string& folded);
  void Reindex();

  std::vector<HiveKey> keys_;  // in the order they were first written
  // Each key's position in keys_, by its lower-cased path: look-ups stay
  // constant-time, so reading a hive is linear in its size.
  std::unordered_map<std::string, size_t> index_;
};

// Key paths as the hive keeps them: no leading or trailing backslash.
std::string NormalizeKeyPath(std::string_view path);
bool EqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace platform::posix
