#pragma once
// The browser application's COM class. The interfaces come from the
// platform's own declarations (exdisp.h).

#include "vetch/sys/win32/Windows.h"
#include "vetch/sys/win32/com/ComPtr.h"
#include <exdisp.h>

namespace vetch::sys::win32::tlb {

/// CoCreateInstance for IWebBrowser2: the pointer for any success code, an
/// empty owner for a failure.
com::ComPtr<IWebBrowser2> createComInstance(CLSID classId, DWORD classContext);

/// The browser application class; it has no instances of its own.
class InternetExplorer {
 public:
  static constexpr CLSID classId = {0x0002DF01, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

  /// A new browser application object in that class context (4: a process
  /// of its own), or an empty owner.
  static com::ComPtr<IWebBrowser2> create(DWORD classContext);

 protected:
  InternetExplorer() = default;
  ~InternetExplorer() = default;
};

}  // namespace vetch::sys::win32::tlb
