/*
 * Converts between UTF-8 and UTF-16 with the Win32 code-page calls, each in two passes. The first
 * call has no output and learns the length. The second writes into a buffer of exactly that size.
 * Utf16z adds the terminator that Win32 strings need.
 */
#include "vetch/text/Unicode.h"

#include <climits>

#include "vetch/core/Exception.h"
#include "vetch/sys/win32/Windows.h"

namespace vetch::text {
namespace {

// The Win32 calls take int lengths; a larger size throws instead of wrapping to a negative count.
int checkedLength(size_t size) {
  if (size > INT_MAX) throw core::Exception("Text too long to convert");
  return static_cast<int>(size);
}

}  // namespace

std::wstring toUtf16(std::string_view text) {
  if (text.empty()) return {};
  const int length = checkedLength(text.size());
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  // For non-empty input 0 means failure; with MB_ERR_INVALID_CHARS that includes any malformed
  // byte.
  if (units == 0) throw core::Exception("Invalid UTF-8 text");
  std::wstring result(units, L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, result.data(), units);
  return result;
}

std::wstring toUtf16Lossy(std::string_view text) {
  if (text.empty()) return {};
  const int length = checkedLength(text.size());
  // Without the error flag malformed bytes become U+FFFD, so the size is not checked.
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring result(units, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, result.data(), units);
  return result;
}

std::string fromUtf16(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = checkedLength(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes == 0) throw core::Exception("Invalid UTF-16 text");
  std::string result(bytes, '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, result.data(), bytes, nullptr, nullptr);
  return result;
}

Utf16z Utf16z::owning(std::wstring unitsWithTerminator) {
  Utf16z result;
  result.owned_ = std::move(unitsWithTerminator);
  return result;
}

Utf16z Utf16z::borrowing(const wchar_t* terminated) {
  Utf16z result;
  result.borrowed_ = terminated;
  return result;
}

// A borrowed text points into the caller's buffer, which must outlive the Utf16z. Example: L"ab"
// is copied to three units, while L"ab\0" is borrowed as it is.
Utf16z terminateUtf16(std::wstring_view text) {
  if (text.data() == nullptr) return {};
  if (!text.empty() && text.back() == L'\0') return Utf16z::borrowing(text.data());
  std::wstring copy(text);
  copy.push_back(L'\0');
  return Utf16z::owning(std::move(copy));
}

Utf16z toUtf16z(std::string_view text) {
  if (text.empty()) return {};
  std::wstring units = toUtf16(text);
  units.push_back(L'\0');
  return Utf16z::owning(std::move(units));
}

std::string fromUtf16z(const wchar_t* text) {
  if (text == nullptr) return {};
  return fromUtf16(std::wstring_view(text));
}

}  // namespace vetch::text
