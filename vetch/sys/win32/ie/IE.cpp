/*
 * Drives a browser application object through IWebBrowser2. The free helpers each take a raw
 * interface pointer and answer empty or false for null. They chain from browser to document to
 * HTML document to body to text, handing each reference to a ComPtr owner. IE holds one browser,
 * created at construction, and sends its setters through sendSetting. Its pageText navigates,
 * waits, then reads the body's text. quit empties browser_, after which each method finds no
 * browser and sends nothing.
 */
#include "vetch/sys/win32/ie/IE.h"

#include "vetch/sys/win32/Resource.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/sys/win32/com/Core.h"

namespace vetch::sys::win32::ie {
namespace {

// Poll interval of waitForDocument: a timeout of 5000 ms gives 5000 / 50 = 100 polls, and any
// timeout under 50 gives none.
constexpr std::uint32_t kPollMs = 50;
constexpr std::uint32_t kPageTimeoutMs = 5000;

// VARIANT_TRUE is -1 and VARIANT_FALSE is 0, the values named in the setters' comment.
VARIANT_BOOL variantBool(bool on) { return on ? VARIANT_TRUE : VARIANT_FALSE; }

}  // namespace

bool navigateBrowser(IWebBrowser2* browser, std::string_view url) {
  if (browser == nullptr || url.find('\0') != std::string_view::npos) return false;
  // Declared in this order so that the VARIANT is cleared before the BSTR is freed.
  const com::UniqueBstr target = com::toBstr(url);
  VARIANT empty;
  VariantInit(&empty);
  // VariantClear runs on scope exit; until then the VARIANT stays VT_EMPTY and is shared by all
  // four optional arguments.
  const UniqueResource<VARIANT*, VariantClear> clearing(&empty);
  return browser->Navigate(target.get(), &empty, &empty, &empty, &empty) == S_OK;
}

ComPtr<IDispatch> waitForDocument(IWebBrowser2* browser, bool release, std::uint32_t timeoutMs) {
  if (browser == nullptr) return {};
  ComPtr<IDispatch> document;
  // Each ask follows a sleep; the first S_OK ends the loop with the document in its owner.
  for (std::uint32_t poll = 0; poll < timeoutMs / kPollMs; ++poll) {
    sleepMs(kPollMs);
    if (browser->get_Document(document.put()) == S_OK) break;
  }
  // With release set the caller only learns that loading went far enough, and the owner is emptied
  // here.
  if (release) releaseInterface(document);
  return document;
}

ComPtr<IDispatch> documentDispatch(IWebBrowser2* browser) {
  ComPtr<IDispatch> document;
  if (browser != nullptr) browser->get_Document(document.put());
  return document;
}

ComPtr<IHTMLDocument2> queryHtmlDocument(IDispatch* document) {
  ComPtr<IHTMLDocument2> html;
  // Any answer but S_OK, or a null document, gives an empty owner.
  if (document == nullptr || document->QueryInterface(IID_PPV_ARGS(html.put())) != S_OK) return {};
  return html;
}

ComPtr<IHTMLDocument2> asHtmlDocument(IDispatch* document) { return queryHtmlDocument(document); }

ComPtr<IHTMLDocument2> browserDocument(IWebBrowser2* browser) {
  if (browser == nullptr) return {};
  // The temporary IDispatch owner lives until the end of this statement, after the query has taken
  // its own reference.
  return asHtmlDocument(documentDispatch(browser).get());
}

ComPtr<IHTMLElement> htmlBody(IHTMLDocument2* document) {
  ComPtr<IHTMLElement> body;
  if (document != nullptr) document->get_body(body.put());
  return body;
}

ComPtr<IHTMLElement> documentBody(IWebBrowser2* browser) {
  if (browser == nullptr) return {};
  return htmlBody(browserDocument(browser).get());
}

std::optional<std::string> innerText(IHTMLElement* element) {
  if (element == nullptr) return std::nullopt;
  com::UniqueBstr text;
  // The HRESULT is not looked at; the BSTR left in text, null or not, decides the result.
  element->get_innerText(text.put());
  std::optional<std::string> result = com::fromBstr(text.get());
  // fromBstr has freed a BSTR that held text; any other stays with the owner.
  if (result) text.release();
  return result;
}

// create may give an empty owner; then every method sends nothing.
IE::IE() : browser_(create(CLSCTX_LOCAL_SERVER)) {}

// The qualified call runs IE's own quit, since a derived class's override is gone by the time this
// destructor runs; after an earlier quit it returns at once.
IE::~IE() { IE::quit(); }

template <class Call>
bool IE::sendSetting(const Call& call) {
  // Without a browser the call is never made and the answer is false.
  return browser_ && call(browser_.get()) == S_OK;
}

bool IE::navigate(std::string_view url) { return navigateBrowser(browser_.get(), url); }

bool IE::visible(bool on) {
  return sendSetting([&](IWebBrowser2* browser) { return browser->put_Visible(variantBool(on)); });
}

bool IE::left(std::int32_t pixels) {
  return sendSetting([&](IWebBrowser2* browser) { return browser->put_Left(pixels); });
}

bool IE::top(std::int32_t pixels) {
  return sendSetting([&](IWebBrowser2* browser) { return browser->put_Top(pixels); });
}

bool IE::width(std::int32_t pixels) {
  return sendSetting([&](IWebBrowser2* browser) { return browser->put_Width(pixels); });
}

bool IE::height(std::int32_t pixels) {
  return sendSetting([&](IWebBrowser2* browser) { return browser->put_Height(pixels); });
}

bool IE::statusBar(bool on) {
  return sendSetting([&](IWebBrowser2* browser) { return browser->put_StatusBar(variantBool(on)); });
}

bool IE::toolBar(bool on) {
  // Its published argument is an int; it gets the same -1 or 0.
  return sendSetting([&](IWebBrowser2* browser) { return browser->put_ToolBar(variantBool(on)); });
}

bool IE::menuBar(bool on) {
  return sendSetting([&](IWebBrowser2* browser) { return browser->put_MenuBar(variantBool(on)); });
}

bool IE::fullScreen(bool on) {
  return sendSetting([&](IWebBrowser2* browser) { return browser->put_FullScreen(variantBool(on)); });
}

bool IE::silent(bool on) {
  return sendSetting([&](IWebBrowser2* browser) { return browser->put_Silent(variantBool(on)); });
}

std::optional<std::string> IE::pageText() {
  // A URL that navigation refuses would leave the text of whatever page the browser shows.
  if (!browser_ || url_.empty() || url_.find('\0') != std::string::npos) return std::nullopt;
  // Its answer is not looked at; the wait and the reads that follow decide the result.
  navigate(url_);
  // Only waits: with release set the document found is dropped, and documentBody asks for it
  // again.
  waitForDocument(browser_.get(), true, kPageTimeoutMs);
  ComPtr<IHTMLElement> body = documentBody(browser_.get());
  std::optional<std::string> text = innerText(body.get());
  // Drops the body's reference before the text is returned.
  releaseInterface(body);
  return text;
}

void IE::stop() {
  if (browser_) browser_->Stop();
}

void IE::quit() {
  if (!browser_) return;
  browser_->Quit();
  // Emptying browser_ makes a second quit, including the destructor's, return at once.
  releaseInterface(browser_);
}

}  // namespace vetch::sys::win32::ie
