/*
 * Declares Browser, which implements IWebBrowser2 by overriding each of its methods, and Factory,
 * which hands Browsers out. The methods a test can steer are declared here and defined in
 * Browser.cpp, and UNEXPECTED generates every other one. Each Browser carries a Tracked member, so
 * making and releasing it shows up in the record and its release can end the server.
 */
#pragma once
// The test browser's COM objects. Each records every call it receives; the
// methods that the tool never calls answer E_NOTIMPL and are recorded as
// unexpected.

#include "tests/support/testbrowser/Server.h"
#include "vetch/sys/win32/com/Core.h"
#include <exdisp.h>
#include <mshtml.h>

namespace testbrowser {

using vetch::sys::win32::com::Implements;

// Stringizes the name, so a call of GoBack is recorded as "unexpected GoBack"; the variadic part
// holds parameter types only, left unnamed because the body never reads them.
#define UNEXPECTED(name, ...) \
  HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) noexcept override { return unexpected(#name); }

/// Made by the class factory, one per creation request.
class Browser final : public Implements<IWebBrowser2> {
 public:
  HRESULT STDMETHODCALLTYPE Navigate(BSTR url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData,
                                     VARIANT* headers) noexcept override;
  HRESULT STDMETHODCALLTYPE Stop() noexcept override;
  HRESULT STDMETHODCALLTYPE get_Document(IDispatch** document) noexcept override;
  HRESULT STDMETHODCALLTYPE put_Left(LONG value) noexcept override;
  HRESULT STDMETHODCALLTYPE put_Top(LONG value) noexcept override;
  HRESULT STDMETHODCALLTYPE put_Width(LONG value) noexcept override;
  HRESULT STDMETHODCALLTYPE put_Height(LONG value) noexcept override;
  HRESULT STDMETHODCALLTYPE Quit() noexcept override;
  HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL value) noexcept override;
  HRESULT STDMETHODCALLTYPE put_StatusBar(VARIANT_BOOL value) noexcept override;
  HRESULT STDMETHODCALLTYPE put_ToolBar(int value) noexcept override;
  HRESULT STDMETHODCALLTYPE put_MenuBar(VARIANT_BOOL value) noexcept override;
  HRESULT STDMETHODCALLTYPE put_FullScreen(VARIANT_BOOL value) noexcept override;
  HRESULT STDMETHODCALLTYPE put_Silent(VARIANT_BOOL value) noexcept override;

  // Every pure virtual method of IWebBrowser2 needs an override, so dropping one from this list or
  // the one above leaves Browser abstract.
  UNEXPECTED(GoBack)
  UNEXPECTED(GoForward)
  UNEXPECTED(GoHome)
  UNEXPECTED(GoSearch)
  UNEXPECTED(Refresh)
  UNEXPECTED(Refresh2, VARIANT*)
  UNEXPECTED(get_Application, IDispatch**)
  UNEXPECTED(get_Parent, IDispatch**)
  UNEXPECTED(get_Container, IDispatch**)
  UNEXPECTED(get_TopLevelContainer, VARIANT_BOOL*)
  UNEXPECTED(get_Type, BSTR*)
  UNEXPECTED(get_Left, LONG*)
  UNEXPECTED(get_Top, LONG*)
  UNEXPECTED(get_Width, LONG*)
  UNEXPECTED(get_Height, LONG*)
  UNEXPECTED(get_LocationName, BSTR*)
  UNEXPECTED(get_LocationURL, BSTR*)
  UNEXPECTED(get_Busy, VARIANT_BOOL*)
  UNEXPECTED(ClientToWindow, int*, int*)
  UNEXPECTED(PutProperty, BSTR, VARIANT)
  UNEXPECTED(GetProperty, BSTR, VARIANT*)
  UNEXPECTED(get_Name, BSTR*)
  UNEXPECTED(get_HWND, SHANDLE_PTR*)
  UNEXPECTED(get_FullName, BSTR*)
  UNEXPECTED(get_Path, BSTR*)
  UNEXPECTED(get_Visible, VARIANT_BOOL*)
  UNEXPECTED(get_StatusBar, VARIANT_BOOL*)
  UNEXPECTED(get_StatusText, BSTR*)
  UNEXPECTED(put_StatusText, BSTR)
  UNEXPECTED(get_ToolBar, int*)
  UNEXPECTED(get_MenuBar, VARIANT_BOOL*)
  UNEXPECTED(get_FullScreen, VARIANT_BOOL*)
  UNEXPECTED(Navigate2, VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*)
  UNEXPECTED(QueryStatusWB, OLECMDID, OLECMDF*)
  UNEXPECTED(ExecWB, OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*)
  UNEXPECTED(ShowBrowserBar, VARIANT*, VARIANT*, VARIANT*)
  UNEXPECTED(get_ReadyState, READYSTATE*)
  UNEXPECTED(get_Offline, VARIANT_BOOL*)
  UNEXPECTED(put_Offline, VARIANT_BOOL)
  UNEXPECTED(get_Silent, VARIANT_BOOL*)
  UNEXPECTED(get_RegisterAsBrowser, VARIANT_BOOL*)
  UNEXPECTED(put_RegisterAsBrowser, VARIANT_BOOL)
  UNEXPECTED(get_RegisterAsDropTarget, VARIANT_BOOL*)
  UNEXPECTED(put_RegisterAsDropTarget, VARIANT_BOOL)
  UNEXPECTED(get_TheaterMode, VARIANT_BOOL*)
  UNEXPECTED(put_TheaterMode, VARIANT_BOOL)
  UNEXPECTED(get_AddressBar, VARIANT_BOOL*)
  UNEXPECTED(put_AddressBar, VARIANT_BOOL)
  UNEXPECTED(get_Resizable, VARIANT_BOOL*)
  UNEXPECTED(put_Resizable, VARIANT_BOOL)

 private:
  // Private, so code outside the class can neither delete a Browser nor make one as a local
  // variable.
  ~Browser() override = default;

  // Built with each Browser, giving the record line "made browser#N", and "gone browser#N" when
  // the Browser is destroyed.
  Tracked tracked_{"browser"};
  // Kept per object: each new Browser counts its get_Document asks from zero against the
  // documentAfter setting.
  LONG documentAsks_ = 0;
};

/// Answers the creation requests for the browser's class.
class Factory final : public Implements<IClassFactory> {
 public:
  // Makes one Browser per request and refuses aggregation.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** result) noexcept override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) noexcept override;

 private:
  // Private for the same reason as Browser's destructor.
  ~Factory() override = default;
};

}  // namespace testbrowser
