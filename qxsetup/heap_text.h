// Heap texts handed out by the library units (GetRegistryStringA,
// qxconf_get_value, GeneratePassword; wide: GetQXPath): a NUL-terminated
// char* or wchar_t* that the caller frees with free(), or NULL for "nothing".
#pragma once

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace qx {

struct FreeText {
  void operator()(void* text) const { std::free(text); }
};

// Owns a heap text while it is used in place.
using unique_text = std::unique_ptr<char, FreeText>;
using unique_wide_text = std::unique_ptr<wchar_t, FreeText>;

// Copies a heap text into a string and frees it; NULL gives an absent value.
inline std::optional<std::string> TakeString(char* text) {
  const unique_text owned(text);
  if (!owned) return std::nullopt;
  return std::string(owned.get());
}

}  // namespace qx
