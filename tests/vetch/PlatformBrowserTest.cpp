// The browser automation against the platform's own browser application,
// untouched. Wine's has no HTML engine, so it gives no document.

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/TestBrowser.h"
#include "vetch/sys/win32/com/Init.h"
#include "vetch/sys/win32/ie/IE.h"

namespace {

using namespace vetch::sys::win32;
using ie::IE;

class PlatformBrowser : public testing::Test {
 protected:
  void SetUp() override { com::startCom(); }
  void TearDown() override {
    // Once shown, Wine's browser outlives Quit until its window is closed.
    testsupport::closeBrowserWindows();
    EXPECT_TRUE(testsupport::browserProcessesGone(std::chrono::seconds(10))) << "a browser process was left behind";
    com::stopCom();
  }

  const testsupport::PlatformBrowserLock lock_;
};

TEST_F(PlatformBrowser, CreationInItsOwnProcessAndNavigationReachIt) {
  EXPECT_TRUE(tlb::InternetExplorer::create(CLSCTX_LOCAL_SERVER));
  IE ie;
  EXPECT_TRUE(ie.navigate("about:blank"));
}

TEST_F(PlatformBrowser, SettersGiveWhatTheBrowserAnswers) {
  // Wine's browser takes the window's visibility and menu bar; it answers
  // E_NOTIMPL for the rest.
  const struct {
    const char* what;
    std::function<bool(IE&)> call;
    bool result;
  } cases[] = {
      {"visible", [](IE& ie) { return ie.visible(true); }, true},
      {"menuBar", [](IE& ie) { return ie.menuBar(false); }, true},
      {"left", [](IE& ie) { return ie.left(20); }, false},
      {"top", [](IE& ie) { return ie.top(20); }, false},
      {"width", [](IE& ie) { return ie.width(300); }, false},
      {"height", [](IE& ie) { return ie.height(200); }, false},
      {"statusBar", [](IE& ie) { return ie.statusBar(false); }, false},
      {"toolBar", [](IE& ie) { return ie.toolBar(false); }, false},
      {"fullScreen", [](IE& ie) { return ie.fullScreen(false); }, false},
      {"silent", [](IE& ie) { return ie.silent(true); }, false},
  };
  IE ie;
  for (const auto& c : cases) EXPECT_EQ(c.call(ie), c.result) << c.what;
}

TEST_F(PlatformBrowser, PageTextIsNullWithoutADocument) {
  IE ie;
  ie.setUrl("about:blank");
  EXPECT_EQ(ie.pageText(), std::nullopt);
}

}  // namespace
