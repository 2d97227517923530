#pragma once
// Texts across the COM boundary as BSTR, and COM objects of our own: the
// object base Implements and the IStream adapter COMStream.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "vetch/sys/win32/Resource.h"
#include "vetch/sys/win32/Windows.h"
#include "vetch/sys/win32/com/ComPtr.h"
#include <oaidl.h>
#include <objidl.h>
#include <oleauto.h>

namespace vetch::sys::win32::com {

using UniqueBstr = UniqueResource<BSTR, SysFreeString>;

/// A new BSTR, owned by the caller; null for an empty text. The BSTR ends
/// before an embedded NUL character.
UniqueBstr toBstr(std::string_view text);
/// The text of a BSTR; null and empty BSTRs give no text and stay with the
/// caller, any other BSTR is freed.
std::optional<std::string> fromBstr(BSTR bstr);
/// SysFreeString unless null.
void freeBstr(BSTR bstr);

/// Runs the body of a COM method of ours so that no exception crosses the COM
/// boundary: E_OUTOFMEMORY for std::bad_alloc, E_FAIL for any other.
template <class Body>
HRESULT guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

/// Data1, Data2, Data3 and the eight Data4 bytes, compared in that order.
bool guidEquals(const GUID& left, const GUID& right) noexcept;

/// Runs the object's destructors, its own class's first, without freeing its
/// memory; null is handed back untouched. Only the final Release of an
/// Implements object may call this, which is why the destructors it reaches
/// are not public.
template <class Object>
Object* runDestructors(Object* object) noexcept {
  if (object != nullptr) object->~Object();
  return object;
}

/// Base of the COM objects of ours. It answers IUnknown for the interfaces
/// listed, IDispatch with fixed refusals when a listed interface derives from
/// it, and destroys the object in its final Release. The count starts at 1,
/// the reference of whoever made the object with makeObject.
template <class... Interfaces>
class Implements : public Interfaces... {
  static_assert(sizeof...(Interfaces) > 0, "a COM object implements at least one interface");
  using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;

 public:
  Implements(const Implements&) = delete;
  Implements& operator=(const Implements&) = delete;

  /// IUnknown gives the first listed interface; IDispatch the first listed
  /// one that derives from it; then each listed interface by its own id.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** result) noexcept override {
    if (result == nullptr) return E_POINTER;
    void* found = nullptr;
    if (guidEquals(iid, __uuidof(IUnknown))) {
      found = static_cast<IUnknown*>(static_cast<First*>(this));
    } else if (guidEquals(iid, __uuidof(IDispatch))) {
      found = dispatchInterface();
    } else {
      ((guidEquals(iid, __uuidof(Interfaces)) && (found = static_cast<Interfaces*>(this)) != nullptr) || ...);
    }
    *result = found;
    if (found == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

  ULONG STDMETHODCALLTYPE AddRef() noexcept override {
    return static_cast<ULONG>(InterlockedIncrement(&refCount_));
  }

  ULONG STDMETHODCALLTYPE Release() noexcept override {
    const LONG count = InterlockedDecrement(&refCount_);
    // A destructor that takes and drops a reference to its own object brings
    // the count to 0 a second time: that Release must not destroy again.
    if (count != 0 || finalized_) return static_cast<ULONG>(count);
    finalized_ = true;
    void* memory = dynamic_cast<void*>(this);
    runDestructors(this);
    ::operator delete(memory);
    return 0;
  }

  virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept {
    if (count != nullptr) *count = 0;
    return E_NOTIMPL;
  }
  virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
  }
  virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept {
    return DISP_E_UNKNOWNNAME;
  }
  virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                           UINT*) noexcept {
    return DISP_E_MEMBERNOTFOUND;
  }

 protected:
  Implements() noexcept = default;
  virtual ~Implements() = default;

 private:
  template <class Object>
  friend Object* runDestructors(Object* object) noexcept;

  IDispatch* dispatchInterface() noexcept {
    IDispatch* dispatch = nullptr;
    (
        [&] {
          if constexpr (std::is_base_of_v<IDispatch, Interfaces>) {
            if (dispatch == nullptr) dispatch = static_cast<Interfaces*>(this);
          }
        }(),
        ...);
    return dispatch;
  }

  LONG refCount_ = 1;
  bool finalized_ = false;
};

/// Makes a COM object of ours on the heap. The owner returned holds its first
/// reference; every other reference comes from AddRef or QueryInterface, and
/// the last Release destroys it.
template <class Object, class... Args>
ComPtr<Object> makeObject(Args&&... args) {
  static_assert(!std::is_destructible_v<Object>,
                "a COM object's destructor must not be public: only its final Release destroys it");
  return ComPtr<Object>(new Object(std::forward<Args>(args)...));
}

enum class SeekOrigin { start, current, end };

/// A stream of ours that COMStream can hand to COM clients. Any operation
/// may throw.
class ByteStream {
 public:
  virtual ~ByteStream() = default;
  /// Reads up to into.size() bytes; gives how many it read.
  virtual std::size_t read(std::span<std::byte> into) = 0;
  /// Writes bytes; gives how many it wrote.
  virtual std::size_t write(std::span<const std::byte> from) = 0;
  /// Moves the position; gives the new one, counted from the start.
  virtual std::uint64_t seek(std::int64_t offset, SeekOrigin origin) = 0;
  virtual std::uint64_t size() = 0;
};

/// A ByteStream as an IStream. Read, Write, Seek and Stat's size go to the
/// stream, which stays alive as long as the adapter; the other methods answer
/// E_NOTIMPL. No exception leaves a method: a stream that throws gives a
/// failure code and nothing is stored.
class COMStream final : public Implements<IStream> {
 public:
  /// Throws vetch::core::Exception for a null stream.
  explicit COMStream(std::shared_ptr<ByteStream> stream);

  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) noexcept override;
  HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG count, ULONG* written) noexcept override;
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER offset, DWORD origin, ULARGE_INTEGER* position) noexcept override;
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) noexcept override;
  HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                                   ULARGE_INTEGER* written) noexcept override;
  HRESULT STDMETHODCALLTYPE Commit(DWORD flags) noexcept override;
  HRESULT STDMETHODCALLTYPE Revert() noexcept override;
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) noexcept override;
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) noexcept override;
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flag) noexcept override;
  HRESULT STDMETHODCALLTYPE Clone(IStream** clone) noexcept override;

 private:
  ~COMStream() override = default;

  const std::shared_ptr<ByteStream> stream_;
};

}  // namespace vetch::sys::win32::com
