// One owner for every kind of system handle: a file descriptor, a socket, a
// registry key, a kernel object, a library's object freed by its own call.
// Each kind is an alias that names its traits:
//
//   struct Traits {
//     using Type = ...;                   // the handle as the system gives it
//     static Type Invalid() noexcept;     // the value that owns nothing
//     static bool IsValid(Type) noexcept; // false for every "no handle" value
//     static void Close(Type) noexcept;   // called once per owned handle
//   };
//
// CloseWith covers the common case of one invalid value and a close call.
// Every alias is named unique_<kind> (unique_file, unique_handle,
// unique_socket, unique_response, ...), one name for each kind.
#pragma once

#include <utility>

namespace platform {

template <typename Traits>
class UniqueResource {
 public:
  using Type = typename Traits::Type;

  UniqueResource() noexcept = default;
  explicit UniqueResource(Type value) noexcept : value_(value) {}
  UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
  UniqueResource& operator=(UniqueResource&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;
  ~UniqueResource() { reset(); }

  Type get() const noexcept { return value_; }
  explicit operator bool() const noexcept { return Traits::IsValid(value_); }

  // Gives up ownership without closing.
  Type release() noexcept { return std::exchange(value_, Traits::Invalid()); }

  // Closes what is owned now and takes `value` instead.
  void reset(Type value = Traits::Invalid()) noexcept {
    const Type old = std::exchange(value_, value);
    if (Traits::IsValid(old)) Traits::Close(old);
  }

  // For a call that returns a handle through an out-parameter: closes what is
  // owned now and gives the place the call fills in.
  Type* put() noexcept {
    reset();
    return &value_;
  }

 private:
  Type value_ = Traits::Invalid();
};

// Traits for a handle with one invalid value, closed by one call (whose
// result, if any, is of no use to an owner that is letting go).
template <typename T, auto CloseCall, T kInvalid = T{}>
struct CloseWith {
  using Type = T;
  static Type Invalid() noexcept { return kInvalid; }
  static bool IsValid(Type value) noexcept { return value != kInvalid; }
  static void Close(Type value) noexcept { static_cast<void>(CloseCall(value)); }
};

}  // namespace platform
