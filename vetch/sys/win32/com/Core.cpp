/*
 * Converts between UTF-8 strings and BSTRs and adapts a shared ByteStream to the COM IStream
 * interface. COMStream forwards Read, Write, Seek and Stat to the stream, running the work inside
 * guarded, and returns E_NOTIMPL for the other IStream methods. Every method is noexcept, and
 * argument checks happen before the stream is touched.
 */
#include "vetch/sys/win32/com/Core.h"

#include <cstring>

#include "vetch/core/Exception.h"
#include "vetch/text/Unicode.h"

namespace vetch::sys::win32::com {
namespace {

// Counts come as 32 bits and go to the stream as size_t, which never cuts them.
static_assert(sizeof(ULONG) <= sizeof(std::size_t));

}  // namespace

UniqueBstr toBstr(std::string_view text) {
  // An empty text gives an empty owner, that is, a null BSTR, which COM treats as an empty string.
  if (text.empty()) return {};
  return UniqueBstr(SysAllocString(vetch::text::toUtf16z(text).get()));
}

std::optional<std::string> fromBstr(BSTR bstr) {
  if (bstr == nullptr) return std::nullopt;
  const UINT length = SysStringLen(bstr);
  if (length == 0) return std::nullopt;
  std::string result = vetch::text::fromUtf16(std::wstring_view(bstr, length));
  // The BSTR is freed here, once its text has been copied into the result.
  SysFreeString(bstr);
  return result;
}

void freeBstr(BSTR bstr) {
  if (bstr != nullptr) SysFreeString(bstr);
}

bool guidEquals(const GUID& left, const GUID& right) noexcept {
  return left.Data1 == right.Data1 && left.Data2 == right.Data2 && left.Data3 == right.Data3 &&
         std::memcmp(left.Data4, right.Data4, sizeof left.Data4) == 0;
}

COMStream::COMStream(std::shared_ptr<ByteStream> stream) : stream_(std::move(stream)) {
  // A null stream is refused at construction, so every method can use stream_ without checking it.
  if (!stream_) throw vetch::core::Exception("COMStream needs a stream");
}

HRESULT COMStream::Read(void* buffer, ULONG count, ULONG* read) noexcept {
  // A null buffer is accepted only with a zero count, which transfers nothing.
  if (buffer == nullptr && count != 0) return STG_E_INVALIDPOINTER;
  return guarded([&] {
    const std::size_t got = stream_->read(std::span(static_cast<std::byte*>(buffer), count));
    // More than asked for would make the caller read past its buffer.
    if (got > count) return E_UNEXPECTED;
    // The cast back to ULONG cannot cut the value, since got has already been checked to be at
    // most count.
    if (read != nullptr) *read = static_cast<ULONG>(got);
    return S_OK;
  });
}

HRESULT COMStream::Write(const void* buffer, ULONG count, ULONG* written) noexcept {
  if (buffer == nullptr && count != 0) return STG_E_INVALIDPOINTER;
  return guarded([&] {
    const std::size_t put = stream_->write(std::span(static_cast<const std::byte*>(buffer), count));
    if (put > count) return E_UNEXPECTED;
    if (written != nullptr) *written = static_cast<ULONG>(put);
    return S_OK;
  });
}

HRESULT COMStream::Seek(LARGE_INTEGER offset, DWORD origin, ULARGE_INTEGER* position) noexcept {
  SeekOrigin from;
  // The three STREAM_SEEK values map onto SeekOrigin; any other origin is refused before the
  // stream is touched.
  switch (origin) {
    case STREAM_SEEK_SET: from = SeekOrigin::start; break;
    case STREAM_SEEK_CUR: from = SeekOrigin::current; break;
    case STREAM_SEEK_END: from = SeekOrigin::end; break;
    default: return STG_E_INVALIDFUNCTION;
  }
  return guarded([&] {
    const std::uint64_t now = stream_->seek(offset.QuadPart, from);
    if (position != nullptr) position->QuadPart = now;
    return S_OK;
  });
}

HRESULT COMStream::SetSize(ULARGE_INTEGER) noexcept { return E_NOTIMPL; }

HRESULT COMStream::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER* read, ULARGE_INTEGER* written) noexcept {
  // Even though the call is unsupported, both counts are set to zero so that the caller never
  // reads values that were never set.
  if (read != nullptr) read->QuadPart = 0;
  if (written != nullptr) written->QuadPart = 0;
  return E_NOTIMPL;
}

HRESULT COMStream::Commit(DWORD) noexcept { return E_NOTIMPL; }

HRESULT COMStream::Revert() noexcept { return E_NOTIMPL; }

HRESULT COMStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) noexcept { return E_NOTIMPL; }

HRESULT COMStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) noexcept { return E_NOTIMPL; }

HRESULT COMStream::Stat(STATSTG* stat, DWORD) noexcept {
  if (stat == nullptr) return STG_E_INVALIDPOINTER;
  return guarded([&] {
    const std::uint64_t size = stream_->size();
    // No name is ever given, whatever the flag asks, so the caller has none to free.
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = size;
    return S_OK;
  });
}

HRESULT COMStream::Clone(IStream** clone) noexcept {
  // The out-pointer is cleared first, so a caller of this failing call never sees a stale
  // interface pointer.
  if (clone != nullptr) *clone = nullptr;
  return E_NOTIMPL;
}

}  // namespace vetch::sys::win32::com
