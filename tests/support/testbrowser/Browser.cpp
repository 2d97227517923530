/*
 * Defines the browser object's answers. Each method records a line with its arguments and then
 * returns what answerFor gives for its name, so a test chooses per call which HRESULT the tool
 * sees. get_Document also hands out document objects. The factory makes one Browser per creation
 * request and counts every request it answered.
 */
#include "tests/support/testbrowser/Browser.h"

#include <string>

#include "tests/support/testbrowser/Document.h"

namespace testbrowser {
namespace {

using vetch::sys::win32::com::guarded;
using vetch::sys::win32::com::makeObject;

// Shows only whether a VARIANT is there and its type, never its value; a VT_BSTR argument gives
// "vt=8".
std::string variantShown(const VARIANT* value) {
  if (value == nullptr) return "null";
  if (value->vt == VT_EMPTY) return "empty";
  return "vt=" + std::to_string(value->vt);
}

// Records the value as a decimal number, so a VARIANT_TRUE argument appears as -1.
HRESULT setter(const char* method, long value) {
  record(std::string(method) + " " + std::to_string(value));
  return answerFor(method);
}

}  // namespace

HRESULT Browser::Navigate(BSTR url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData,
                          VARIANT* headers) noexcept {
  return guarded([&] {
    record("Navigate " + quoted(url) + " " + variantShown(flags) + " " + variantShown(targetFrame) + " " +
           variantShown(postData) + " " + variantShown(headers));
    return answerFor("Navigate");
  });
}

HRESULT Browser::Stop() noexcept {
  record("Stop");
  return answerFor("Stop");
}

HRESULT Browser::Quit() noexcept {
  record("Quit");
  return answerFor("Quit");
}

// The first "documentAfter" asks answer "answer.get_Document.early" (E_PENDING
// when not given) without a document; later ones give the document that the
// "document" setting names (html, plain or none) with answer.get_Document.
HRESULT Browser::get_Document(IDispatch** document) noexcept {
  return guarded([&] {
    record("get_Document");
    if (document == nullptr) return E_POINTER;
    *document = nullptr;
    // Interlocked because calls can arrive on several threads. With documentAfter=2 the first two
    // asks get the early answer and the third gets a document.
    const LONG ask = InterlockedIncrement(&documentAsks_);
    if (ask <= std::stol(setting("documentAfter").value_or("0"))) {
      // Base 0, so the answer may be given in hex with a 0x prefix.
      return static_cast<HRESULT>(std::stoul(setting("answer.get_Document.early").value_or("0x8000000A"), nullptr, 0));
    }
    // Any other kind, such as none, leaves the document null but still answers with
    // answer.get_Document.
    const std::string kind = setting("document").value_or("html");
    if (kind == "html") *document = makeObject<HtmlDocument>().release();
    if (kind == "plain") *document = makeObject<PlainDocument>().release();
    return answerFor("get_Document");
  });
}

HRESULT Browser::put_Left(LONG value) noexcept { return setter("put_Left", value); }
HRESULT Browser::put_Top(LONG value) noexcept { return setter("put_Top", value); }
HRESULT Browser::put_Width(LONG value) noexcept { return setter("put_Width", value); }
HRESULT Browser::put_Height(LONG value) noexcept { return setter("put_Height", value); }
HRESULT Browser::put_Visible(VARIANT_BOOL value) noexcept { return setter("put_Visible", value); }
HRESULT Browser::put_StatusBar(VARIANT_BOOL value) noexcept { return setter("put_StatusBar", value); }
HRESULT Browser::put_ToolBar(int value) noexcept { return setter("put_ToolBar", value); }
HRESULT Browser::put_MenuBar(VARIANT_BOOL value) noexcept { return setter("put_MenuBar", value); }
HRESULT Browser::put_FullScreen(VARIANT_BOOL value) noexcept { return setter("put_FullScreen", value); }
HRESULT Browser::put_Silent(VARIANT_BOOL value) noexcept { return setter("put_Silent", value); }

HRESULT Factory::CreateInstance(IUnknown* outer, REFIID iid, void** result) noexcept {
  const HRESULT answer = guarded([&] {
    record("CreateInstance");
    if (result == nullptr) return E_POINTER;
    *result = nullptr;
    // Checked before answerFor, so a refused aggregation does not use up one of the configured
    // answers.
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    const HRESULT configured = answerFor("CreateInstance");
    if (FAILED(configured)) return configured;
    const HRESULT query = makeObject<Browser>()->QueryInterface(iid, result);
    return FAILED(query) ? query : configured;
  });
  // Counted for every request, failed ones too, so a refused creation still counts towards the
  // creates setting.
  creationAnswered();
  return answer;
}

HRESULT Factory::LockServer(BOOL lock) noexcept {
  // Only recorded: locking does not keep the server from ending.
  record(lock ? "LockServer 1" : "LockServer 0");
  return S_OK;
}

}  // namespace testbrowser
