// The Win32 handle kinds the platform layer opens, each owned through the
// shared owner template.
#pragma once

#include <windows.h>

#include "platform/unique_resource.h"

namespace platform::win32 {

// A kernel object or file handle, closed with CloseHandle. The calls that
// give one report failure with either NULL or INVALID_HANDLE_VALUE.
struct KernelHandleTraits {
  using Type = HANDLE;
  static Type Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static bool IsValid(Type handle) noexcept { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
  static void Close(Type handle) noexcept { CloseHandle(handle); }
};
using unique_handle = UniqueResource<KernelHandleTraits>;

// A directory search, ended with FindClose.
struct FindTraits {
  using Type = HANDLE;
  static Type Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static bool IsValid(Type find) noexcept { return find != INVALID_HANDLE_VALUE; }
  static void Close(Type find) noexcept { FindClose(find); }
};
using unique_find = UniqueResource<FindTraits>;

// A registry key, closed with RegCloseKey.
using unique_hkey = UniqueResource<CloseWith<HKEY, RegCloseKey>>;

// The service control manager or a service, closed with CloseServiceHandle.
using unique_service_handle = UniqueResource<CloseWith<SC_HANDLE, CloseServiceHandle>>;

// A loaded module, or a file mapped as a library's data, let go with
// FreeLibrary.
using unique_hmodule = UniqueResource<CloseWith<HMODULE, FreeLibrary>>;

// Memory a call allocated for its caller (FORMAT_MESSAGE_ALLOCATE_BUFFER,
// CommandLineToArgvW), freed with LocalFree; `Pointer` is its type.
template <typename Pointer>
using unique_local = UniqueResource<CloseWith<Pointer, LocalFree>>;

}  // namespace platform::win32
