#pragma once
// Driving the browser application through COM: navigation, the window's
// place and bars, and the text of the loaded page's body. Every reference a
// helper gives back belongs to the caller's owner; a reference taken only to
// reach the next one is released on every path.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vetch/sys/win32/Windows.h"
#include "vetch/sys/win32/com/ComPtr.h"
#include "vetch/sys/win32/tlb/Shdocvw.h"
#include <mshtml.h>

namespace vetch::sys::win32::ie {

using com::ComPtr;

/// Navigate with the URL and one empty VARIANT for all four optional
/// arguments; true only when the browser answers S_OK. A URL holding a NUL
/// character is refused with false and nothing is sent, since the call would
/// cut it short there.
bool navigateBrowser(IWebBrowser2* browser, std::string_view url);

/// Asks for the document every 50 ms, timeout / 50 times at most, the first
/// time 50 ms after the start; the first S_OK ends the wait. With release set
/// the document found is released and the result is empty.
ComPtr<IDispatch> waitForDocument(IWebBrowser2* browser, bool release, std::uint32_t timeoutMs);
/// get_Document, whatever it answers.
ComPtr<IDispatch> documentDispatch(IWebBrowser2* browser);
/// The document as IHTMLDocument2 when QueryInterface answers S_OK.
ComPtr<IHTMLDocument2> queryHtmlDocument(IDispatch* document);
ComPtr<IHTMLDocument2> asHtmlDocument(IDispatch* document);
/// The browser's document as IHTMLDocument2.
ComPtr<IHTMLDocument2> browserDocument(IWebBrowser2* browser);
/// get_body, whatever it answers.
ComPtr<IHTMLElement> htmlBody(IHTMLDocument2* document);
/// The body element of the browser's document.
ComPtr<IHTMLElement> documentBody(IWebBrowser2* browser);
/// The element's text in UTF-8; no text for a null element or a null or empty
/// text. Raises the conversion error for text that is not valid UTF-16.
std::optional<std::string> innerText(IHTMLElement* element);

/// Releases the owner's reference: true when released, false when it held
/// none or Release threw.
template <class Interface>
bool releaseInterface(ComPtr<Interface>& reference) {
  return com::releaseReference(reference.release());
}

/// A browser application of its own (a process of its own), created on
/// construction and told to quit on destruction. Without a browser (its
/// creation failed, or after quit) every operation sends nothing: the
/// setters and navigate give false, pageText no text.
class IE : public tlb::InternetExplorer {
 public:
  IE();
  virtual ~IE();
  IE(const IE&) = delete;
  IE& operator=(const IE&) = delete;

  /// navigateBrowser on this browser; the URL is not kept.
  virtual bool navigate(std::string_view url);
  // Each setter sends one call and gives true only for S_OK; true is sent
  // as -1 and false as 0.
  virtual bool visible(bool on);
  virtual bool left(std::int32_t pixels);
  virtual bool top(std::int32_t pixels);
  virtual bool width(std::int32_t pixels);
  virtual bool height(std::int32_t pixels);
  virtual bool statusBar(bool on);
  virtual bool toolBar(bool on);
  virtual bool menuBar(bool on);
  virtual bool fullScreen(bool on);
  virtual bool silent(bool on);
  /// Navigates to url() and gives the text of the body of the document that
  /// the browser then holds (waiting up to 5 s for one); no text without a
  /// browser, an HTML document, a body or a text, and for no URL or one
  /// holding a NUL character (then nothing is sent).
  virtual std::optional<std::string> pageText();
  /// Stop; its answer is not looked at.
  virtual void stop();
  /// Quit and release the browser, once.
  virtual void quit();

  /// The page that pageText loads; empty at first.
  const std::string& url() const { return url_; }
  void setUrl(std::string url) { url_ = std::move(url); }

 private:
  template <class Call>
  bool sendSetting(const Call& call);

  ComPtr<IWebBrowser2> browser_;
  std::string url_;
};

}  // namespace vetch::sys::win32::ie
