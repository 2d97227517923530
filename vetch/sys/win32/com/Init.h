#pragma once
// COM is started once for the process at start-up and stopped once at
// shut-down, so that nothing else ever starts or stops it.

namespace vetch::sys::win32::com {

/// Calls CoInitialize the first time, and again after a stopCom.
void startCom();
/// Calls CoUninitialize once after a startCom, else nothing.
void stopCom();

}  // namespace vetch::sys::win32::com
