#pragma once
// Opening a placed browser window on a URL in one call.

#include <string>
#include <string_view>

#include "vetch/sys/win32/com/ComPtr.h"
#include <exdisp.h>

namespace zelk {

/// Every "exeDir" replaced by the executable's folder (with its trailing
/// backslash), then every "exePath" by the executable's path; matched
/// case-sensitively, left to right, without overlap.
std::string expandPlaceholders(std::string_view text);

/// A new browser application (a process of its own) placed at (10, 10) at
/// 97 percent of the full-screen client size, shown and navigated to the URL
/// (its placeholders expanded when asked). The reference belongs to the
/// caller. Empty when no browser could be created, or when the URL holds a
/// NUL character (then nothing is created). A failure after creation leaves
/// the browser as far as the steps got.
vetch::sys::win32::com::ComPtr<IWebBrowser2> openBrowserWindow(std::string_view url, bool expand);

}  // namespace zelk
