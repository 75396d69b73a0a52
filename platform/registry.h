// The local machine's registry (the HKEY_LOCAL_MACHINE hive). Key paths are
// written as on Windows, with backslashes: "SOFTWARE\\Quenmar\\...". Key and
// value names compare without regard to letter case.
//
// Result convention: readers give an empty optional when the key or value is
// missing or cannot be read; writers give a Windows error code, 0 for success.
//
// Every call names the registry view it works in; there is no default, so
// that a call cannot fall into the program's own view by forgetting it.
// 64-bit Windows keeps two views of SOFTWARE: the one a program sees as its
// own, and the one programs of the other width see (for the 64-bit build,
// the 32-bit view "SOFTWARE\\WOW6432Node"). Keys outside SOFTWARE, such as
// the computer name and the services, are the same in both. The Linux
// emulation has a single view and ignores the parameter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

// Value types, with their Windows numbers.
enum class ValueType : uint32_t { String = 1, ExpandString = 2, Binary = 3, Dword = 4, MultiString = 7 };

// Native: the program's own view. Other: the view of programs of the other
// width.
enum class View { Native, Other };

// The stored bytes of a value, whatever its type, exactly as stored (a string
// value keeps its terminating zero when it was stored with one). Opens the
// key for querying only. Narrow names and texts are UTF-8: Windows stores
// text values wide and they come back converted exactly; a text that has no
// exact UTF-8 form counts as absent.
std::optional<std::string> ReadValue(std::string_view key, std::string_view name, View view);

// The wide-character twin: the stored data as wide characters, exactly as
// stored (a string value keeps its terminating zero when it was stored with
// one). Sizes of the underlying data are counted in bytes.
std::optional<std::wstring> ReadValueWide(std::wstring_view key, std::wstring_view name, View view);

// Stores text as a string value with its terminating zero counted in the
// stored length. Opens the existing key for reading and writing; never
// creates the key (a missing key gives ERROR_FILE_NOT_FOUND).
uint32_t WriteString(std::string_view key, std::string_view name, std::string_view text, View view);

// Stores raw bytes with the given type; lets installers and tests store, for
// example, a string without its terminating zero. Never creates the key.
uint32_t WriteRaw(std::string_view key, std::string_view name, ValueType type, std::string_view bytes, View view);

uint32_t WriteDword(std::string_view key, std::string_view name, uint32_t value, View view);
uint32_t WriteMultiString(std::string_view key, std::string_view name, const std::vector<std::string>& items,
                          View view);
std::optional<std::vector<std::string>> ReadMultiString(std::string_view key, std::string_view name, View view);

// Installer-side operations (the sandbox and tests); the programs never call
// them.
uint32_t CreateKey(std::string_view key, View view);  // creates missing parents too
uint32_t DeleteValue(std::string_view key, std::string_view name, View view);
uint32_t DeleteKeyTree(std::string_view key, View view);
bool KeyExists(std::string_view key, View view);

// The view an installer wrote `key` into: the program's own view when it
// holds the key, else the other view when that one does, else the own view.
// A 32-bit installer on 64-bit Windows writes into the other view.
View ViewHolding(std::string_view key);

}  // namespace platform::registry
