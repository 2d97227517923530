#pragma once
// The one owner of COM interface references: it releases its reference on
// destruction, so a reference taken only to reach the next one is given up
// on every path, also when a later step throws.

#include <type_traits>

#include "vetch/sys/win32/Resource.h"
#include "vetch/sys/win32/Windows.h"
#include <unknwn.h>

namespace vetch::sys::win32::com {

/// Release inside a catch-all: true when released, false for null or when
/// Release threw (an in-process object may).
template <class Interface>
bool releaseReference(Interface* reference) noexcept {
  if (reference == nullptr) return false;
  try {
    reference->Release();
    return true;
  } catch (...) {
    return false;
  }
}

namespace detail {
template <class Interface>
void releaseOwned(Interface* reference) noexcept {
  releaseReference(reference);
}
}  // namespace detail

/// Owns one reference of an interface (or of a COM object of ours). put()
/// releases the old reference and hands out the address for an
/// out-parameter.
template <class Interface>
class ComPtr : public UniqueResource<Interface*, detail::releaseOwned<Interface>> {
  using Base = UniqueResource<Interface*, detail::releaseOwned<Interface>>;

 public:
  using Base::Base;
  /// Takes over the reference of an owner whose pointer converts to ours.
  template <class Other>
    requires(!std::is_same_v<Other, Interface> && std::is_convertible_v<Other*, Interface*>)
  ComPtr(ComPtr<Other>&& other) noexcept : Base(other.release()) {}

  Interface* operator->() const noexcept { return this->get(); }
};

}  // namespace vetch::sys::win32::com
