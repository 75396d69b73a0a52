// RAII owners of the Win32 handle kinds the platform layer opens.
#pragma once

#include <windows.h>

#include <utility>

namespace platform::win32 {

// A registry key handle, closed with RegCloseKey.
class UniqueKey {
 public:
  UniqueKey() = default;
  explicit UniqueKey(HKEY key) : key_(key) {}
  UniqueKey(UniqueKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
  UniqueKey& operator=(UniqueKey&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.key_, nullptr));
    return *this;
  }
  UniqueKey(const UniqueKey&) = delete;
  UniqueKey& operator=(const UniqueKey&) = delete;
  ~UniqueKey() { Reset(nullptr); }
  HKEY Get() const { return key_; }
  HKEY* Receive() {
    Reset(nullptr);
    return &key_;
  }

 private:
  void Reset(HKEY key) {
    if (key_ != nullptr) RegCloseKey(key_);
    key_ = key;
  }
  HKEY key_ = nullptr;
};

// A kernel object or file handle, closed with CloseHandle.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.handle_, INVALID_HANDLE_VALUE));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Reset(INVALID_HANDLE_VALUE); }
  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

 private:
  void Reset(HANDLE handle) {
    if (Valid()) CloseHandle(handle_);
    handle_ = handle;
  }
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// A directory search, ended with FindClose.
class UniqueFind {
 public:
  explicit UniqueFind(HANDLE find) : find_(find) {}
  UniqueFind(const UniqueFind&) = delete;
  UniqueFind& operator=(const UniqueFind&) = delete;
  ~UniqueFind() {
    if (Valid()) FindClose(find_);
  }
  HANDLE Get() const { return find_; }
  bool Valid() const { return find_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE find_;
};

}  // namespace platform::win32
