#pragma once
// UTF-8 inside the system, UTF-16 only at Win32 calls. Conversions are
// strict: malformed input raises vetch::core::Exception.

#include <string>
#include <string_view>

namespace vetch::text {

std::wstring toUtf16(std::string_view text);
std::string fromUtf16(std::wstring_view text);
/// For display only: malformed bytes become U+FFFD instead of raising, so
/// that text from outside can always be shown.
std::wstring toUtf16Lossy(std::string_view text);

/// A NUL-terminated UTF-16 text ready for a Win32 call, or no text at all
/// (get() is then the null pointer). It owns its buffer or borrows the
/// caller's, as terminateUtf16 decides.
class Utf16z {
 public:
  Utf16z() = default;
  static Utf16z owning(std::wstring unitsWithTerminator);
  static Utf16z borrowing(const wchar_t* terminated);

  const wchar_t* get() const { return borrowed_ ? borrowed_ : (owned_.empty() ? nullptr : owned_.c_str()); }

 private:
  std::wstring owned_;
  const wchar_t* borrowed_ = nullptr;
};

/// No storage gives null; a text already ending in a 0 unit is borrowed as
/// it is; anything else is copied with one 0 unit added.
Utf16z terminateUtf16(std::wstring_view text);
/// Null for an empty text.
Utf16z toUtf16z(std::string_view text);
/// The units before the first 0 unit; null gives an empty text.
std::string fromUtf16z(const wchar_t* text);

}  // namespace vetch::text
