// The registry through advapi32: keys under HKEY_LOCAL_MACHINE, opened for
// querying to read and for reading and writing to write; never created by a
// write. The view is chosen by the access flags of each open. Only the wide
// calls are used: names and text values are UTF-8 on this side and converted
// exactly, never through the ANSI code page.
#include "platform/registry.h"

#include <windows.h>

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/common/registry_data.h"
#include "platform/native/registry_native.h"
#include "platform/syserror.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"

namespace platform::registry {

namespace {

using detail::ProcessWidth;
using detail::Width;
using win32::unique_hkey;

// The system's own answer; replaced by tests.
Width QuerySystemWidth() {
  if (ProcessWidth() == Width::Bits64) return Width::Bits64;
  BOOL underWow64 = FALSE;
  // Should the system not answer, only the own view is used: the product is
  // then looked for where this process sees it, and never in a view that may
  // not exist.
  if (!IsWow64Process(GetCurrentProcess(), &underWow64)) return Width::Bits32;
  return underWow64 ? Width::Bits64 : Width::Bits32;
}

detail::SystemWidthQuery& SystemWidthSeam() {
  static detail::SystemWidthQuery query;
  return query;
}

Width SystemWidth() { return SystemWidthSeam() ? SystemWidthSeam()() : QuerySystemWidth(); }

// The access flag of `view` for this process, or empty when the system has no
// such view.
std::optional<REGSAM> ViewFlag(View view) { return detail::ViewAccess(ProcessWidth(), SystemWidth(), view); }

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Key paths and names that cannot be carried exactly reach no key.
// A view the system does not have holds no key.
LONG OpenKeyWide(const std::wstring& path, REGSAM access, View view, unique_hkey* key) {
  const std::optional<REGSAM> viewFlag = ViewFlag(view);
  if (!viewFlag) return ERROR_FILE_NOT_FOUND;
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, access | *viewFlag, key->put());
}

LONG OpenKey(std::string_view path, REGSAM access, View view, unique_hkey* key) {
  const std::optional<std::wstring> widePath = win32::Widen(path);
  if (!widePath) return ERROR_NO_UNICODE_TRANSLATION;
  return OpenKeyWide(*widePath, access, view, key);
}

// Asks for the size first, then reads into a buffer with room for a
// terminating zero, offering the enlarged size.
std::optional<std::string> QueryRaw(HKEY key, const std::wstring& name, DWORD* type) {
  DWORD size = 0;
  if (RegQueryValueExW(key, name.c_str(), nullptr, type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  std::vector<char> buffer(size + sizeof(wchar_t));
  DWORD offered = static_cast<DWORD>(buffer.size());
  if (RegQueryValueExW(key, name.c_str(), nullptr, type, reinterpret_cast<BYTE*>(buffer.data()), &offered) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::string(buffer.data(), std::min<size_t>(offered, buffer.size()));
}

// The stored data of a text value as UTF-8, exactly; a text that cannot be
// carried exactly (an unpaired surrogate, an odd byte count) counts as absent.
std::optional<std::string> TextAsUtf8(const std::string& bytes) {
  if (bytes.size() % sizeof(wchar_t) != 0) return std::nullopt;
  std::wstring wide(bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(wide.data(), bytes.data(), bytes.size());
  return win32::Narrow(wide);
}

std::optional<std::wstring> QueryWide(HKEY key, const std::wstring& name) {
  DWORD size = 0;
  if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2);
  DWORD offered = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &offered) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(buffer.data(), offered / sizeof(wchar_t));
}

// Text values are stored as the wide form of their UTF-8 bytes, other types
// byte for byte.
uint32_t SetValue(std::string_view path, std::string_view name, DWORD type, std::string_view bytes, View view) {
  const std::optional<std::wstring> wideName = win32::Widen(name);
  std::optional<std::wstring> wideText;
  if (IsText(type)) wideText = win32::Widen(bytes);
  if (!wideName || (IsText(type) && !wideText)) return ERROR_NO_UNICODE_TRANSLATION;
  unique_hkey key;
  if (const LONG error = OpenKey(path, KEY_READ | KEY_WRITE, view, &key); error != ERROR_SUCCESS) {
    return static_cast<uint32_t>(error);
  }
  const BYTE* data =
      IsText(type) ? reinterpret_cast<const BYTE*>(wideText->data()) : reinterpret_cast<const BYTE*>(bytes.data());
  const size_t size = IsText(type) ? wideText->size() * sizeof(wchar_t) : bytes.size();
  return static_cast<uint32_t>(RegSetValueExW(key.get(), wideName->c_str(), 0, type, data, static_cast<DWORD>(size)));
}

}  // namespace

std::optional<std::string> ReadValue(std::string_view path, std::string_view name, View view) {
  const std::optional<std::wstring> wideName = win32::Widen(name);
  if (!wideName) return std::nullopt;
  unique_hkey key;
  if (OpenKey(path, KEY_QUERY_VALUE, view, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = REG_NONE;
  std::optional<std::string> bytes = QueryRaw(key.get(), *wideName, &type);
  if (!bytes || !IsText(type)) return bytes;
  return TextAsUtf8(*bytes);
}

std::optional<std::wstring> ReadValueWide(std::wstring_view path, std::wstring_view name, View view) {
  unique_hkey key;
  if (OpenKeyWide(std::wstring(path), KEY_QUERY_VALUE, view, &key) != ERROR_SUCCESS) return std::nullopt;
  return QueryWide(key.get(), std::wstring(name));
}

uint32_t WriteString(std::string_view path, std::string_view name, std::string_view text, View view) {
  // The stored length counts the terminating zero.
  return SetValue(path, name, REG_SZ, std::string(text) + '\0', view);
}

uint32_t WriteRaw(std::string_view path, std::string_view name, ValueType type, std::string_view bytes, View view) {
  return SetValue(path, name, static_cast<DWORD>(type), bytes, view);
}

uint32_t WriteDword(std::string_view path, std::string_view name, uint32_t value, View view) {
  return SetValue(path, name, REG_DWORD, DwordBytes(value), view);
}

uint32_t WriteMultiString(std::string_view path, std::string_view name, const std::vector<std::string>& items,
                          View view) {
  return SetValue(path, name, REG_MULTI_SZ, JoinMultiString(items), view);
}

std::optional<std::vector<std::string>> ReadMultiString(std::string_view path, std::string_view name, View view) {
  std::optional<std::string> data = ReadValue(path, name, view);
  if (!data) return std::nullopt;
  return SplitMultiString(*data);
}

uint32_t CreateKey(std::string_view path, View view) {
  const std::optional<std::wstring> widePath = win32::Widen(path);
  if (!widePath) return ERROR_NO_UNICODE_TRANSLATION;
  const std::optional<REGSAM> viewFlag = ViewFlag(view);
  if (!viewFlag) return ERROR_FILE_NOT_FOUND;
  unique_hkey key;
  return static_cast<uint32_t>(RegCreateKeyExW(HKEY_LOCAL_MACHINE, widePath->c_str(), 0, nullptr,
                                               REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE | *viewFlag, nullptr,
                                               key.put(), nullptr));
}

uint32_t DeleteValue(std::string_view path, std::string_view name, View view) {
  const std::optional<std::wstring> wideName = win32::Widen(name);
  if (!wideName) return ERROR_NO_UNICODE_TRANSLATION;
  unique_hkey key;
  if (const LONG error = OpenKey(path, KEY_READ | KEY_WRITE, view, &key); error != ERROR_SUCCESS) {
    return static_cast<uint32_t>(error);
  }
  return static_cast<uint32_t>(RegDeleteValueW(key.get(), wideName->c_str()));
}

// The tree's content goes through a handle opened in the view, then the
// emptied key itself: a path alone would always name the program's own view.
uint32_t DeleteKeyTree(std::string_view path, View view) {
  const std::optional<std::wstring> widePath = win32::Widen(path);
  if (!widePath) return ERROR_NO_UNICODE_TRANSLATION;
  unique_hkey key;
  if (const LONG error = OpenKey(path, KEY_ALL_ACCESS, view, &key); error != ERROR_SUCCESS) {
    return static_cast<uint32_t>(error);
  }
  if (const LONG error = RegDeleteTreeW(key.get(), nullptr); error != ERROR_SUCCESS) {
    return static_cast<uint32_t>(error);
  }
  // The open above succeeded, so the view exists.
  return static_cast<uint32_t>(RegDeleteKeyExW(HKEY_LOCAL_MACHINE, widePath->c_str(), ViewFlag(view).value_or(0), 0));
}

bool KeyExists(std::string_view path, View view) {
  unique_hkey key;
  return OpenKey(path, KEY_QUERY_VALUE, view, &key) == ERROR_SUCCESS;
}

namespace detail {

std::optional<uint32_t> ViewAccess(Width process, Width system, View wanted) {
  if (wanted == View::Native) return 0;
  if (system == Width::Bits32) return std::nullopt;
  return process == Width::Bits64 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

Width ProcessWidth() { return sizeof(void*) == 8 ? Width::Bits64 : Width::Bits32; }

void SetSystemWidthQuery(SystemWidthQuery query) { SystemWidthSeam() = std::move(query); }

}  // namespace detail

}  // namespace platform::registry
