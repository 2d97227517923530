#pragma once
// Owners for the kernel handles the test support opens.

#include "vetch/sys/win32/Resource.h"
#include "vetch/sys/win32/Windows.h"

namespace testsupport {

/// Null stands for "no handle"; see nullIfInvalid for the calls that
/// report failure as INVALID_HANDLE_VALUE.
using UniqueHandle = vetch::sys::win32::UniqueResource<HANDLE, CloseHandle>;
using UniqueFind = vetch::sys::win32::UniqueResource<HANDLE, FindClose>;

/// CreateFileW and FindFirstFileW fail with INVALID_HANDLE_VALUE, which
/// cannot be a template argument; the owners take null instead.
inline HANDLE nullIfInvalid(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? nullptr : handle; }

}  // namespace testsupport
