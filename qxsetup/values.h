// Small value lookups both programs use: Windows registry strings, stanza
// file entries, the machine's name, and paths written with forward slashes.
// An absent value is an empty optional.
#pragma once

#include <optional>
#include <string>

#include "platform/registry.h"

namespace qx {

// The string value `value` of the Windows registry key `key`, in `view`.
std::optional<std::string> RegistryString(const char* key, const char* value, platform::registry::View view);

// The entry `entry` of stanza `stanza` in the stanza file at `path`; absent
// also when no path is known.
std::optional<std::string> StanzaValue(const std::string& path, const char* stanza, const char* entry);
std::optional<std::string> StanzaValue(const std::optional<std::string>& path, const char* stanza, const char* entry);

// The machine's name from the registry, lower-cased; absent also when it is
// empty or holds a control character (see GetComputerNameString).
std::optional<std::string> LowerCaseComputerName();

// The path with every backslash turned into "/".
std::string ForwardSlashes(std::string path);

}  // namespace qx
