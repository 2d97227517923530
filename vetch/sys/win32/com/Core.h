#pragma once
// Texts across the COM boundary as BSTR.

#include <optional>
#include <string>
#include <string_view>

#include "vetch/sys/win32/Resource.h"
#include "vetch/sys/win32/Windows.h"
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

}  // namespace vetch::sys::win32::com
