/*
 * Wraps lookups that return heap text so that callers get optionals, and normalizes names and
 * paths byte by byte.
 */
#include "qxsetup/values.h"

#include "product/mbfmt1/mbfmt1.h"
#include "qxsetup/heap_text.h"
#include "qxsetup/keys.h"
#include "qxsetup/ntregistryA.h"
#include "qxsetup/qxconf.h"

namespace qx {

std::optional<std::string> RegistryString(const char* key, const char* value, platform::registry::View view) {
  return TakeString(GetRegistryStringA(key, value, view));
}

std::optional<std::string> StanzaValue(const std::string& path, const char* stanza, const char* entry) {
  return TakeString(qxconf_get_value(path.c_str(), stanza, entry));
}

std::optional<std::string> StanzaValue(const std::optional<std::string>& path, const char* stanza, const char* entry) {
  // An unknown path counts as an absent entry, so callers can pass on a failed lookup unchecked.
  if (!path) return std::nullopt;
  return StanzaValue(*path, stanza, entry);
}

std::optional<std::string> LowerCaseComputerName() {
  std::optional<std::string> name = TakeString(GetComputerNameString());
  if (!name) return std::nullopt;
  // The cast keeps a byte such as 0xC4 at 196 where char is signed, instead of a negative number.
  for (char& c : *name) c = static_cast<char>(mbfmt_tolower(static_cast<unsigned char>(c)));
  return name;
}

std::string ForwardSlashes(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

}  // namespace qx
