#pragma once
// Owners of kernel handles. Calls that open files report failure as
// INVALID_HANDLE_VALUE, the others as null: each kind has its owner.

#include "vetch/sys/win32/Resource.h"
#include "vetch/sys/win32/Windows.h"

namespace vetch::sys::win32 {

/// A process, thread, pipe, job or event handle; empty is null.
using UniqueHandle = UniqueResource<HANDLE, CloseHandle>;
/// A handle from CreateFileW; empty is INVALID_HANDLE_VALUE.
using FileHandle = UniqueResource<HANDLE, CloseHandle, -1>;
/// A search from FindFirstFileW; empty is INVALID_HANDLE_VALUE.
using FindHandle = UniqueResource<HANDLE, FindClose, -1>;

}  // namespace vetch::sys::win32
