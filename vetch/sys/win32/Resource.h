#pragma once
// One move-only owner for every kind of Win32 or COM resource: the close
// function and the invalid value are template parameters.

#include <utility>

namespace vetch::sys::win32 {

template <typename T, auto Close, auto Invalid = T{}>
class UniqueResource {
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
  explicit operator bool() const noexcept { return value_ != T(Invalid); }

  /// Frees the current value and hands out its address for an out-parameter.
  T* put() noexcept {
    reset();
    return &value_;
  }
  T release() noexcept { return std::exchange(value_, T(Invalid)); }
  void reset(T value = T(Invalid)) noexcept {
    T old = std::exchange(value_, value);
    if (old != T(Invalid)) Close(old);
  }

 private:
  T value_ = T(Invalid);
};

}  // namespace vetch::sys::win32
