/*
 * Serves the document's body and the body's text, each recorded and answered through answerFor;
 * body=yes or no body setting gives a Body, and text gives its contents.
 */
#include "tests/support/testbrowser/Document.h"

#include <string>

namespace testbrowser {
namespace {

using vetch::sys::win32::com::guarded;
using vetch::sys::win32::com::makeObject;

// Reads the text setting as UTF-16 units of four hex digits each, so 00410042 gives two units; a
// shorter trailing group is dropped.
BSTR configuredText() {
  const std::optional<std::string> hex = setting("text");
  if (!hex) return nullptr;
  std::wstring units;
  for (std::size_t at = 0; at + 4 <= hex->size(); at += 4) {
    units += static_cast<wchar_t>(std::stoul(hex->substr(at, 4), nullptr, 16));
  }
  return SysAllocStringLen(units.data(), static_cast<UINT>(units.size()));
}

}  // namespace

HRESULT HtmlDocument::get_body(IHTMLElement** body) noexcept {
  return guarded([&] {
    record("get_body");
    if (body == nullptr) return E_POINTER;
    *body = setting("body").value_or("yes") == "yes" ? makeObject<Body>().release() : nullptr;
    return answerFor("get_body");
  });
}

HRESULT Body::get_innerText(BSTR* text) noexcept {
  return guarded([&] {
    record("get_innerText");
    if (text == nullptr) return E_POINTER;
    *text = configuredText();
    return answerFor("get_innerText");
  });
}

}  // namespace testbrowser
