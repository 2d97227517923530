// The browser automation against the test browser, a local server of our own
// reached through the system's marshalling like the platform's browser.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestBrowser.h"
#include "vetch/sys/win32/com/Core.h"
#include "vetch/sys/win32/com/Init.h"
#include "vetch/sys/win32/ie/IE.h"

#include <psapi.h>

namespace {

using namespace vetch::sys::win32;
using ie::IE;
using testsupport::TestBrowser;
using Calls = std::vector<std::string>;

// A failing HRESULT in the text form the test browser's answer settings take; its top bit is set,
// so FAILED holds for it.
constexpr char kFailure[] = "0x80004005";

class Ie : public testing::Test {
 protected:
  // Objects made in a test's body are gone by TearDown, so their releases happen while COM is
  // still started.
  void SetUp() override { com::startCom(); }
  void TearDown() override { com::stopCom(); }
};

TEST_F(Ie, SettersSendMinusOneOrZeroAndGiveTrueOnlyForSOk) {
  struct Setter {
    const char* method;
    std::function<bool(IE&, int)> call;
    bool flag;  // a bool setter: rows send true, false, true
  };
  const Setter setters[] = {
      {"put_Visible", [](IE& ie, int v) { return ie.visible(v != 0); }, true},
      {"put_StatusBar", [](IE& ie, int v) { return ie.statusBar(v != 0); }, true},
      {"put_ToolBar", [](IE& ie, int v) { return ie.toolBar(v != 0); }, true},
      {"put_MenuBar", [](IE& ie, int v) { return ie.menuBar(v != 0); }, true},
      {"put_FullScreen", [](IE& ie, int v) { return ie.fullScreen(v != 0); }, true},
      {"put_Silent", [](IE& ie, int v) { return ie.silent(v != 0); }, true},
      {"put_Left", [](IE& ie, int v) { return ie.left(v); }, false},
      {"put_Top", [](IE& ie, int v) { return ie.top(v); }, false},
      {"put_Width", [](IE& ie, int v) { return ie.width(v); }, false},
      {"put_Height", [](IE& ie, int v) { return ie.height(v); }, false},
  };
  // Each setter answers S_OK, then S_FALSE, then a failure.
  const bool expected[] = {true, false, false};
  const int flags[] = {1, 0, 1};
  // Numbers are recorded as given, the negative one and INT_MAX included, so none may be clamped
  // on the way.
  const int numbers[] = {-7, 0, INT_MAX};
  std::vector<std::string> settings;
  // Each setting reads answer.<method>=0,1,<failure>: that method's successive calls get those
  // answers in order.
  for (const Setter& setter : setters) settings.push_back(std::string("answer.") + setter.method + "=0,1," + kFailure);

  // Making the IE object asks the server for an instance first, so that call heads the record.
  Calls sent = {"CreateInstance"};
  {
    // ie, made after the browser, is destroyed first; the block ends both after the record is
    // checked.
    const TestBrowser browser(settings);
    IE ie;
    for (const Setter& setter : setters) {
      for (int row = 0; row < 3; ++row) {
        const int value = setter.flag ? flags[row] : numbers[row];
        EXPECT_EQ(setter.call(ie, value), expected[row]) << setter.method << " row " << row;
        // Bool setters are recorded as -value: put_Visible in row 0 gets 1 and is recorded as
        // put_Visible -1, while put_Left in row 2 is recorded as put_Left 2147483647.
        sent.push_back(std::string(setter.method) + " " + std::to_string(setter.flag ? -value : value));
      }
    }
    sent.push_back("Quit");
    ie.quit();
    EXPECT_EQ(browser.calls(), sent);
  }
}

TEST_F(Ie, NavigateSendsTheUrlWithEmptyOptionalArgumentsAndGivesTrueOnlyForSOk) {
  // Navigate's four optional arguments go as empty variants.
  const auto sent = [](const std::string& url) { return "Navigate \"" + url + "\" empty empty empty empty"; };
  const struct {
    std::string url;
    bool result;
    std::string recorded;
  } cases[] = {
      {"http://a.test/", true, sent("http://a.test/")},
      {"file:///C:/x y.html", false, sent("file:///C:/x y.html")},
      {"http://\xC3\xBC.test/?q=\xE2\x9C\x93", false, sent("http://\xC3\xBC.test/?q=\xE2\x9C\x93")},
      // An empty URL goes as a null BSTR.
      {"", false, "Navigate (null) empty empty empty empty"},
  };
  // Answers to the four calls in turn: S_OK, S_FALSE and two different failure codes, so only the
  // first gives true.
  const TestBrowser browser({std::string("answer.Navigate=0,1,") + kFailure + ",0x800C0005"});
  IE ie;
  Calls calls = {"CreateInstance"};
  for (const auto& c : cases) {
    EXPECT_EQ(ie.navigate(c.url), c.result) << c.url;
    calls.push_back(c.recorded);
  }
  EXPECT_EQ(browser.calls(), calls);
}

TEST_F(Ie, AUrlWithANulIsRefusedAndNothingIsSent) {
  const std::string cut("http://a.test/\0.evil.test/", 26);
  const TestBrowser browser;
  IE ie;
  EXPECT_FALSE(ie.navigate(cut));
  // The same text given to setUrl must leave pageText with nothing to read.
  ie.setUrl(cut);
  EXPECT_EQ(ie.pageText(), std::nullopt);
  EXPECT_FALSE(ie::navigateBrowser(nullptr, "http://a.test/"));
  ie.quit();
  // Only creation and Quit reach the browser: none of the calls above sent anything.
  EXPECT_EQ(browser.calls(), (Calls{"CreateInstance", "Quit"}));
}

// The memory committed for the process alone (Wine reports it here, not as PrivateUsage).
std::size_t privateBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  // cb must hold the structure's size before the call fills the counters.
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PagefileUsage;
}

TEST_F(Ie, NavigateFreesItsStringWhateverTheAnswer) {
  // Strings this long bypass any cache: a leak of each shows in the process's memory.
  constexpr int kRounds = 30;
  // 14 + 200000 = 200014 characters per URL.
  const std::string url = "http://a.test/" + std::string(200000, 'x');
  // One navigation to settle what the first call keeps, then S_OK, S_FALSE
  // and a failure in turn.
  std::string answers = "answer.Navigate=0";
  // Ten passes, for rounds 0, 3, ..., 27, add three answers each: with the leading 0, 31 answers
  // for 31 navigations.
  for (int round = 0; round < kRounds; round += 3) answers += std::string(",0,1,") + kFailure;
  const TestBrowser browser({answers});
  IE ie;
  // This call takes the leading 0, so whatever the first navigation keeps for good is in place
  // before measuring.
  ASSERT_TRUE(ie.navigate(url));
  const std::size_t before = privateBytes();
  int accepted = 0;
  for (int round = 0; round < kRounds; ++round) accepted += ie.navigate(url) ? 1 : 0;
  // The 30 answers cycle S_OK, S_FALSE, failure, so 10 are accepted.
  EXPECT_EQ(accepted, kRounds / 3);
  // The min keeps the unsigned subtraction from wrapping when memory shrank: growth then counts as
  // 0.
  const std::size_t grown = privateBytes() - std::min(before, privateBytes());
  // A two-byte-per-character copy leaked on each round would total 200014 * 2 * 30 = 12000840
  // bytes; the bound is a quarter, 3000210.
  EXPECT_LT(grown, url.size() * 2 * kRounds / 4) << "bytes kept after " << kRounds << " navigations";
}

TEST_F(Ie, QuitTwiceSendsQuitAndReleaseOnce) {
  // A second creation is due, so the browser outlives the first one and would
  // record anything more that it were sent.
  const TestBrowser browser({"creates=2"});
  {
    IE ie;
    ie.quit();
    // The second quit must send neither Quit nor another release.
    ie.quit();
  }
  // ready, made and gone are the browser's own lines beside the calls; gone browser#1 after Quit
  // shows one release.
  EXPECT_EQ(browser.lines(), (Calls{"ready", "CreateInstance", "made browser#1", "Quit", "gone browser#1"}));
  // The second creation the browser waits for; made after the check, it stays out of the record.
  IE second;
}

TEST_F(Ie, WithoutABrowserEveryOperationSendsNothing) {
  // Creation fails, so the IE holds no browser and every call below must fail or give nothing
  // without sending.
  const TestBrowser browser({std::string("answer.CreateInstance=") + kFailure});
  IE ie;
  ie.setUrl("http://a.test/");
  EXPECT_FALSE(ie.navigate("http://a.test/"));
  EXPECT_FALSE(ie.visible(true));
  EXPECT_FALSE(ie.left(1));
  EXPECT_FALSE(ie.top(1));
  EXPECT_FALSE(ie.width(1));
  EXPECT_FALSE(ie.height(1));
  EXPECT_FALSE(ie.statusBar(true));
  EXPECT_FALSE(ie.toolBar(true));
  EXPECT_FALSE(ie.menuBar(true));
  EXPECT_FALSE(ie.fullScreen(true));
  EXPECT_FALSE(ie.silent(true));
  EXPECT_EQ(ie.pageText(), std::nullopt);
  ie.stop();
  ie.quit();
  EXPECT_EQ(browser.calls(), (Calls{"CreateInstance"}));
}

TEST_F(Ie, StopIsSentAndItsAnswerIgnored) {
  const TestBrowser browser({std::string("answer.Stop=") + kFailure});
  IE ie;
  // stop returns nothing; the failure answer must not keep Quit from being sent afterwards.
  ie.stop();
  ie.quit();
  EXPECT_EQ(browser.calls(), (Calls{"CreateInstance", "Stop", "Quit"}));
}

TEST_F(Ie, CreationGivesTheBrowserOrNothing) {
  {
    const TestBrowser browser;
    com::ComPtr<IWebBrowser2> created = tlb::InternetExplorer::create(CLSCTX_LOCAL_SERVER);
    EXPECT_TRUE(created);
  }
  {
    const TestBrowser browser({"answer.CreateInstance=0x8007000E"});
    // A failing CreateInstance answer gives an empty pointer.
    EXPECT_FALSE(tlb::createComInstance(CLSID_InternetExplorer, CLSCTX_LOCAL_SERVER));
  }
}

// In-process the factory's own answer comes back from CoCreateInstance, so
// a success code other than S_OK can be shown there.
class AnswerFactory final : public com::Implements<IClassFactory> {
 public:
  explicit AnswerFactory(HRESULT answer) : answer_(answer) {}
  // The out pointer is cleared first, so a failing answer leaves it null.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** result) noexcept override {
    *result = nullptr;
    if (FAILED(answer_)) return answer_;
    // Whatever is asked for, it hands out a plain object: the caller only keeps and releases it.
    *result = static_cast<IUnknown*>(com::makeObject<Plain>().release());
    // A success code other than S_OK, such as S_FALSE, comes back with the object set.
    return answer_;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) noexcept override { return S_OK; }

 private:
  class Plain final : public com::Implements<IPersist> {
   public:
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) noexcept override { return E_NOTIMPL; }

   private:
    // Private, so no caller can delete or stack-allocate one; it ends through its release.
    ~Plain() override = default;
  };
  ~AnswerFactory() override = default;
  // The HRESULT that CreateInstance returns for every request.
  HRESULT answer_;
};

TEST_F(Ie, CreateComInstanceGivesThePointerForAnySuccessCode) {
  // {5E1A7C2B-9D4F-4E8A-B3C6-1F2E3D4C5B6A}
  constexpr CLSID kClass = {0x5e1a7c2b, 0x9d4f, 0x4e8a, {0xb3, 0xc6, 0x1f, 0x2e, 0x3d, 0x4c, 0x5b, 0x6a}};
  const struct {
    HRESULT answer;
    bool pointer;
  } cases[] = {{S_OK, true}, {S_FALSE, true}, {E_FAIL, false}, {E_OUTOFMEMORY, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const com::ComPtr<AnswerFactory> factory = com::makeObject<AnswerFactory>(c.answer);
    DWORD cookie = 0;
    // Registered in-process for multiple uses under a class id of the test's own, so
    // createComInstance reaches this factory.
    ASSERT_EQ(CoRegisterClassObject(kClass, static_cast<IClassFactory*>(factory.get()), CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    // S_OK and S_FALSE both give a pointer, E_FAIL and E_OUTOFMEMORY none.
    EXPECT_EQ(static_cast<bool>(tlb::createComInstance(kClass, CLSCTX_INPROC_SERVER)), c.pointer);
    // Revoked each round so the next case can register its own factory under the same id.
    CoRevokeClassObject(cookie);
  }
}

}  // namespace
