#pragma once
// One move-only owner for every kind of Win32 or COM resource: the close
// function and the invalid value are template parameters. The invalid value
// is given as an integer because handle constants such as
// INVALID_HANDLE_VALUE are not constant expressions.

#include <cstdint>
#include <type_traits>
#include <utility>

namespace vetch::sys::win32 {

template <typename T, auto Close, std::intptr_t InvalidValue = 0>
class UniqueResource {
  static T invalid() noexcept {
    if constexpr (std::is_pointer_v<T>) {
      return reinterpret_cast<T>(InvalidValue);
    } else {
      return static_cast<T>(InvalidValue);
    }
  }

 public:
  UniqueResource() noexcept = default;
  explicit UniqueResource(T value) noexcept : value_(value) {}
  UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
  UniqueResource& operator=(UniqueResource&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;
  ~UniqueResource() { reset(); }

  T get() const noexcept { return value_; }
  explicit operator bool() const noexcept { return value_ != invalid(); }

  /// Frees the current value and hands out its address for an out-parameter.
  T* put() noexcept {
    reset();
    return &value_;
  }
  T release() noexcept { return std::exchange(value_, invalid()); }
  void reset(T value = invalid()) noexcept {
    T old = std::exchange(value_, value);
    if (old != invalid()) Close(old);
  }

 private:
  T value_ = invalid();
};

}  // namespace vetch::sys::win32
