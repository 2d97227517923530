// Reaching the page's text: the document wait, the helpers from browser to
// document to body to text, and IE::pageText, against the test browser.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestBrowser.h"
#include "vetch/core/Exception.h"
#include "vetch/sys/win32/com/Core.h"
#include "vetch/sys/win32/com/Init.h"
#include "vetch/sys/win32/ie/IE.h"

namespace {

using namespace vetch::sys::win32;
using namespace vetch::sys::win32::ie;
using testsupport::TestBrowser;
using Calls = std::vector<std::string>;

// Every test runs with COM started on the test thread and stopped afterwards.
class Document : public testing::Test {
 protected:
  void SetUp() override { com::startCom(); }
  void TearDown() override { com::stopCom(); }
};

// Raw performance-counter ticks, compared with the browser's record ticks through ticksToMs.
std::int64_t now() {
  LARGE_INTEGER ticks;
  QueryPerformanceCounter(&ticks);
  return ticks.QuadPart;
}

// Counts every get_Document the browser has recorded so far; the list grows across calls on one
// browser.
int documentAsks(const TestBrowser& browser) {
  const Calls calls = browser.calls();
  return static_cast<int>(std::count(calls.begin(), calls.end(), "get_Document"));
}

// Each case is one wait; the asks are the timeout divided by 50 and rounded down, so 149 gives 2
// and 250 gives 5.
TEST_F(Document, WaitAsksOncePer50MsOfTheTimeout) {
  const struct {
    std::uint32_t timeoutMs;
    int asks;
  } cases[] = {{0, 0}, {49, 0}, {50, 1}, {99, 1}, {149, 2}, {250, 5}};
  // The document never comes: every ask is answered E_PENDING.
  const TestBrowser browser({"documentAfter=1000"});
  // Created out of process, so each ask reaches the test browser and is recorded.
  const auto created = tlb::InternetExplorer::create(CLSCTX_LOCAL_SERVER);
  int asked = 0;
  for (const auto& c : cases) {
    EXPECT_FALSE(waitForDocument(created.get(), false, c.timeoutMs)) << c.timeoutMs;
    // Subtracts the running total, since calls() accumulates over all the cases.
    EXPECT_EQ(documentAsks(browser) - asked, c.asks) << c.timeoutMs;
    asked = documentAsks(browser);
  }
}

TEST_F(Document, WaitOf5000MsAsks100TimesTheFirstAfter50Ms) {
  const TestBrowser browser({"documentAfter=1000"});
  const auto created = tlb::InternetExplorer::create(CLSCTX_LOCAL_SERVER);
  const std::int64_t start = now();
  EXPECT_FALSE(waitForDocument(created.get(), true, 5000));
  // 5000 / 50 gives 100 asks.
  EXPECT_EQ(documentAsks(browser), 100);
  // Only the first get_Document record is checked; the loop stops there.
  for (const testsupport::BrowserRecord& record : browser.records()) {
    if (record.text != "get_Document") continue;
    EXPECT_GE(testsupport::ticksToMs(record.ticks - start), 49.0) << "the first ask comes after the first sleep";
    break;
  }
}

TEST_F(Document, TheFirstSOkEndsTheWaitWithOrWithoutADocument) {
  const struct {
    const char* what;
    std::vector<std::string> settings;
    bool release;
    Calls lines;
    bool document;
  } cases[] = {
      {"a document after three refusals",
       {"documentAfter=3"},
       false,
       {"get_Document", "get_Document", "get_Document", "get_Document", "made document#2"},
       true},
      {"S_OK without a document", {"documentAfter=2", "document=none"}, false,
       {"get_Document", "get_Document", "get_Document"}, false},
      {"release set", {"documentAfter=1"}, true,
       {"get_Document", "get_Document", "made document#2", "gone document#2"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TestBrowser browser(c.settings);
    auto created = tlb::InternetExplorer::create(CLSCTX_LOCAL_SERVER);
    // With release set, the document the wait got is released ("gone document#2") and the result
    // is empty.
    com::ComPtr<IDispatch> document = waitForDocument(created.get(), c.release, 1000);
    EXPECT_EQ(static_cast<bool>(document), c.document);
    // Every case's records begin with these three lines before any document ask.
    Calls lines = {"ready", "CreateInstance", "made browser#1"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(browser.lines(), lines);
    // releaseInterface gives true only when it had a reference to give up.
    EXPECT_EQ(releaseInterface(document), c.document);
  }
}

TEST_F(Document, HelpersGiveNothingForNothingAndWaitNot) {
  const auto start = std::chrono::steady_clock::now();
  // A null browser ends the wait at once instead of sleeping through the 5000 ms.
  EXPECT_FALSE(waitForDocument(nullptr, false, 5000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_FALSE(documentDispatch(nullptr));
  EXPECT_FALSE(queryHtmlDocument(nullptr));
  EXPECT_FALSE(asHtmlDocument(nullptr));
  EXPECT_FALSE(browserDocument(nullptr));
  EXPECT_FALSE(htmlBody(nullptr));
  EXPECT_FALSE(documentBody(nullptr));
  EXPECT_EQ(innerText(nullptr), std::nullopt);
  com::ComPtr<IUnknown> none;
  EXPECT_FALSE(releaseInterface(none));
}

// An object of another kind whose Release throws, as an in-process object may.
class ThrowingRelease : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** result) override {
    *result = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  // Throws instead of counting down; the test expects releaseInterface to catch this, report false
  // and still clear the pointer.
  ULONG STDMETHODCALLTYPE Release() override { throw vetch::core::Exception("released"); }
};

TEST_F(Document, ReleaseInterfaceGivesUpTheReference) {
  const TestBrowser browser;
  com::ComPtr<IWebBrowser2> created = tlb::InternetExplorer::create(CLSCTX_LOCAL_SERVER);
  EXPECT_TRUE(releaseInterface(created));
  EXPECT_FALSE(created);
  EXPECT_TRUE(browser.endsByItself()) << "its one object is gone";

  ThrowingRelease thrower;
  com::ComPtr<IUnknown> held(&thrower);
  EXPECT_FALSE(releaseInterface(held));
  EXPECT_FALSE(held);
}

struct PageCase {
  const char* name;
  std::vector<std::string> settings;
  std::optional<std::string> text;
  /// What the browser records between creation and Quit.
  Calls lines;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }

// The records of a page read to the end: documents 2 and 3, body 4.
const Calls kWholeRead = {"get_Document",  "made document#2", "gone document#2", "get_Document", "made document#3",
                          "get_body",      "made body#4",     "gone document#3", "get_innerText", "gone body#4"};
const char kNavigate[] = R"(Navigate "http://page.test/" empty empty empty empty)";

// Inherits Document, so every parameterised test also starts and stops COM.
class PageText : public Document, public testing::WithParamInterface<PageCase> {};

TEST_P(PageText, GivesTheBodysTextAndReleasesEveryReference) {
  const PageCase& c = GetParam();
  Calls expected = {"ready", "CreateInstance", "made browser#1"};
  {
    const TestBrowser browser(c.settings);
    {
      // The inner scope ends the IE before the records are read, so Quit and the browser's release
      // are among them.
      IE ie;
      ie.setUrl("http://page.test/");
      EXPECT_EQ(ie.pageText(), c.text);
    }
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    expected.insert(expected.end(), {"Quit", "gone browser#1"});
    // The records are read only once the browser has ended by itself, so the list is complete.
    ASSERT_TRUE(browser.endsByItself()) << testing::PrintToString(browser.lines());
    Calls lines = browser.lines();
    lines.pop_back();  // "end released"
    EXPECT_EQ(lines, expected);
  }
}

// Builds the records of a whole read: the navigate, any extra document asks a case adds, then
// kWholeRead.
Calls whole(std::initializer_list<std::string> before = {}) {
  Calls lines = {kNavigate};
  lines.insert(lines.end(), before);
  lines.insert(lines.end(), kWholeRead.begin(), kWholeRead.end());
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageText,
    testing::Values(
        // "Grüße ✓ 𝄞" in UTF-16, the last character a surrogate pair.
        PageCase{"NonAscii", {"text=0047007200FC00DF0065002027130020D834DD1E"},
                 "Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93 \xF0\x9D\x84\x9E", whole()},
        PageCase{"AnsweredWithAFailureCode", {"text=00680069", "answer.get_innerText=0x80004005"}, "hi", whole()},
        PageCase{"EmptyText", {"text="}, std::nullopt, whole()},
        PageCase{"NoText", {}, std::nullopt, whole()},
        PageCase{"DocumentAfterTwoAsks", {"documentAfter=2", "text=00680069"}, "hi",
                 whole({"get_Document", "get_Document"})},
        PageCase{"NoBody",
                 {"body=no"},
                 std::nullopt,
                 {kNavigate, "get_Document", "made document#2", "gone document#2", "get_Document", "made document#3",
                  "get_body", "gone document#3"}},
        PageCase{"NotHtml",
                 {"document=plain"},
                 std::nullopt,
                 {kNavigate, "get_Document", "made plain-document#2", "gone plain-document#2", "get_Document",
                  "made plain-document#3", "gone plain-document#3"}},
        PageCase{"NoDocument", {"document=none"}, std::nullopt, {kNavigate, "get_Document", "get_Document"}}),
    [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// With no URL set, pageText gives nothing, and the browser sees only its creation: no navigate, no
// document ask.
TEST_F(Document, PageTextOfANewIeSendsNothing) {
  const TestBrowser browser;
  IE ie;
  EXPECT_EQ(ie.url(), "");
  EXPECT_EQ(ie.pageText(), std::nullopt);
  EXPECT_EQ(browser.calls(), (Calls{"CreateInstance"}));
}

TEST_F(Document, TextThatIsNotUtf16RaisesAndTheBodyIsStillReleased) {
  // The test name calls this text setting not UTF-16; pageText must throw, and the body must still
  // be released.
  const TestBrowser browser({"text=0041D800"});
  {
    IE ie;
    ie.setUrl("http://page.test/");
    EXPECT_THROW(ie.pageText(), vetch::core::Exception);
  }
  ASSERT_TRUE(browser.endsByItself());
  const Calls lines = browser.lines();
  ASSERT_GE(lines.size(), 4u);
  // The last four records show the body released before Quit and the browser's end.
  EXPECT_EQ(Calls(lines.end() - 4, lines.end()), (Calls{"gone body#4", "Quit", "gone browser#1", "end released"}));
}

}  // namespace
