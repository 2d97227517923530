#include "vetch/sys/win32/com/Core.h"

#include "vetch/text/Unicode.h"

namespace vetch::sys::win32::com {

UniqueBstr toBstr(std::string_view text) {
  if (text.empty()) return {};
  return UniqueBstr(SysAllocString(vetch::text::toUtf16z(text).get()));
}

std::optional<std::string> fromBstr(BSTR bstr) {
  if (bstr == nullptr) return std::nullopt;
  const UINT length = SysStringLen(bstr);
  if (length == 0) return std::nullopt;
  std::string result = vetch::text::fromUtf16(std::wstring_view(bstr, length));
  SysFreeString(bstr);
  return result;
}

void freeBstr(BSTR bstr) {
  if (bstr != nullptr) SysFreeString(bstr);
}

}  // namespace vetch::sys::win32::com
