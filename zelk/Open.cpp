#include "zelk/Open.h"

#include "vetch/sys/win32/SpecPath.h"
#include "vetch/sys/win32/ie/IE.h"
#include "vetch/sys/win32/tlb/Shdocvw.h"

namespace zelk {
namespace {

constexpr LONG kLeft = 10;
constexpr LONG kTop = 10;
constexpr double kScreenShare = 0.97;

std::string replaceAll(std::string_view text, std::string_view placeholder, std::string_view value) {
  std::string result;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(placeholder, from)) != std::string_view::npos; from = at + placeholder.size()) {
    result.append(text.substr(from, at - from));
    result.append(value);
  }
  result.append(text.substr(from));
  return result;
}

}  // namespace

std::string expandPlaceholders(std::string_view text) {
  using namespace vetch::sys::win32;
  return replaceAll(replaceAll(text, "exeDir", executableDirectory()), "exePath", executablePath());
}

vetch::sys::win32::com::ComPtr<IWebBrowser2> openBrowserWindow(std::string_view url, bool expand) {
  vetch::sys::win32::com::ComPtr<IWebBrowser2> browser;
  // Whatever fails is not reported: the browser goes back as far as it got.
  try {
    const std::string target = expand ? expandPlaceholders(url) : std::string(url);
    if (target.find('\0') != std::string::npos) return {};
    browser = vetch::sys::win32::tlb::InternetExplorer::create(CLSCTX_LOCAL_SERVER);
    if (!browser) return {};
    const LONG width = static_cast<LONG>(GetSystemMetrics(SM_CXFULLSCREEN) * kScreenShare);
    const LONG height = static_cast<LONG>(GetSystemMetrics(SM_CYFULLSCREEN) * kScreenShare);
    browser->put_Left(kLeft);
    browser->put_Top(kTop);
    browser->put_Width(width);
    browser->put_Height(height);
    browser->put_Visible(VARIANT_TRUE);
    vetch::sys::win32::ie::navigateBrowser(browser.get(), target);
  } catch (...) {
  }
  return browser;
}

}  // namespace zelk
