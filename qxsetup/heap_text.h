// Heap texts handed out by the library units (GetRegistryStringA,
// qxconf_get_value, GeneratePassword): a NUL-terminated char* that the
// caller frees with free(), or NULL for "nothing".
#pragma once

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace qx {

struct FreeText {
  void operator()(char* text) const { std::free(text); }
};

// Owns a heap text while it is used in place.
using HeapText = std::unique_ptr<char, FreeText>;

// Copies a heap text into a string and frees it; NULL gives an absent value.
inline std::optional<std::string> TakeString(char* text) {
  const HeapText owned(text);
  if (!owned) return std::nullopt;
  return std::string(owned.get());
}

}  // namespace qx
