/*
 * Creates the browser application object through CoCreateInstance and hands its IWebBrowser2 to a
 * ComPtr owner.
 */
#include "vetch/sys/win32/tlb/Shdocvw.h"

namespace vetch::sys::win32::tlb {

com::ComPtr<IWebBrowser2> createComInstance(CLSID classId, DWORD classContext) {
  com::ComPtr<IWebBrowser2> browser;
  // Any non-negative HRESULT counts as success.
  if (FAILED(CoCreateInstance(classId, nullptr, classContext, IID_PPV_ARGS(browser.put())))) return {};
  return browser;
}

com::ComPtr<IWebBrowser2> InternetExplorer::create(DWORD classContext) {
  return createComInstance(classId, classContext);
}

}  // namespace vetch::sys::win32::tlb
