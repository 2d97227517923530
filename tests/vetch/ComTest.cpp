#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/ToolRun.h"
#include "vetch/sys/win32/SpecPath.h"
#include "vetch/sys/win32/com/Core.h"
#include "vetch/sys/win32/com/Init.h"

#include <objbase.h>

namespace {

using namespace vetch::sys::win32::com;
using namespace std::chrono_literals;

// The apartment state of this thread answers how often COM was started:
// CoInitialize gives S_FALSE while it is started, S_OK when it is not.
bool comStartedOnThisThread() {
  const HRESULT probe = CoInitialize(nullptr);
  if (SUCCEEDED(probe)) CoUninitialize();
  return probe == S_FALSE;
}

TEST(ComInit, StartsOnceAndStopsOnce) {
  ASSERT_FALSE(comStartedOnThisThread());
  startCom();
  startCom();
  EXPECT_TRUE(comStartedOnThisThread());
  stopCom();
  EXPECT_FALSE(comStartedOnThisThread()) << "two starts must make only one CoInitialize";
  stopCom();
  EXPECT_FALSE(comStartedOnThisThread());
}

TEST(ComInit, StopWithoutStartCallsNothingAndStartAfterStopStartsAgain) {
  // Our own start must survive a stopCom that has nothing to stop.
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  stopCom();
  EXPECT_TRUE(comStartedOnThisThread());
  CoUninitialize();

  startCom();
  stopCom();
  startCom();
  EXPECT_TRUE(comStartedOnThisThread());
  stopCom();
  EXPECT_FALSE(comStartedOnThisThread());
}

TEST(ComInit, FailedStartIsStillBalancedByTheStop) {
  // A multithreaded apartment makes CoInitialize fail with RPC_E_CHANGED_MODE.
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  startCom();
  // The stop's CoUninitialize takes away the apartment we made ourselves.
  stopCom();
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  CoUninitialize();
}

TEST(Bstr, ToBstr) {
  EXPECT_FALSE(toBstr(""));
  const UniqueBstr abc = toBstr("abc");
  ASSERT_TRUE(abc);
  EXPECT_EQ(SysStringLen(abc.get()), 3u);
  EXPECT_EQ(SysStringLen(toBstr("\xC3\xA4x").get()), 2u);
  EXPECT_EQ(SysStringLen(toBstr(std::string("ab\0cd", 5)).get()), 2u);
}

TEST(Bstr, FromBstrFreesOnlyNonEmptyStrings) {
  EXPECT_EQ(fromBstr(nullptr), std::nullopt);

  UniqueBstr empty(SysAllocString(L""));
  EXPECT_EQ(fromBstr(empty.get()), std::nullopt);
  EXPECT_EQ(SysStringLen(empty.get()), 0u) << "the empty BSTR stays with the caller";

  EXPECT_EQ(fromBstr(SysAllocString(L"abc")), "abc");

  const wchar_t units[] = {L'a', 0, L'b'};
  EXPECT_EQ(fromBstr(SysAllocStringLen(units, 3)), std::string("a\0b", 3));
}

// Counts the blocks that the task allocator frees while it is registered.
// BSTRs reach that allocator only with the BSTR cache off.
class FreeCounter : public IMallocSpy {
 public:
  int frees() const { return frees_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IMallocSpy ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T size) override { return size; }
  void* STDMETHODCALLTYPE PostAlloc(void* block) override { return block; }
  void* STDMETHODCALLTYPE PreFree(void* block, BOOL) override {
    frees_ += block != nullptr;
    return block;
  }
  void STDMETHODCALLTYPE PostFree(BOOL) override {}
  SIZE_T STDMETHODCALLTYPE PreRealloc(void* block, SIZE_T size, void** out, BOOL) override {
    *out = block;
    return size;
  }
  void* STDMETHODCALLTYPE PostRealloc(void* block, BOOL) override { return block; }
  void* STDMETHODCALLTYPE PreGetSize(void* block, BOOL) override { return block; }
  SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T size, BOOL) override { return size; }
  void* STDMETHODCALLTYPE PreDidAlloc(void* block, BOOL) override { return block; }
  int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int allocated) override { return allocated; }
  void STDMETHODCALLTYPE PreHeapMinimize() override {}
  void STDMETHODCALLTYPE PostHeapMinimize() override {}

 private:
  int frees_ = 0;
};

// oleaut32 reads OANOCACHE once, as it loads: when the variable is there,
// however empty, the BSTR cache is off for the life of the process.
bool bstrCacheIsOff() { return GetEnvironmentVariableW(L"OANOCACHE", nullptr, 0) != 0; }

// Sets OANOCACHE for the processes started while it lives.
class BstrCacheOffForChildren {
 public:
  BstrCacheOffForChildren() { SetEnvironmentVariableW(L"OANOCACHE", L"1"); }
  ~BstrCacheOffForChildren() { SetEnvironmentVariableW(L"OANOCACHE", nullptr); }
  BstrCacheOffForChildren(const BstrCacheOffForChildren&) = delete;
  BstrCacheOffForChildren& operator=(const BstrCacheOffForChildren&) = delete;
};

// The current test, run again in a new process of this program whose BSTR
// cache is off, must pass there.
void passesWithTheBstrCacheOff() {
  const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + test.test_suite_name() + "." + test.name();
  const testsupport::ToolFolder folder(vetch::sys::win32::executablePath());
  const BstrCacheOffForChildren cacheOff;
  const testsupport::RunResult run = folder.run({filter}, 30s);
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  // A filter that matched nothing would pass as well.
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test."), std::string::npos) << run.output;
}

TEST(Bstr, FreeBstrFreesOnlyABstrThatIsNotNull) {
  // With the cache on, a freed BSTR stays in the cache and never reaches
  // the allocator. And a BSTR taken from the cache was never announced to
  // the spy: when SysFreeString asks the size of such a block while the spy
  // has seen no block yet, Wine's allocator crashes.
  if (!bstrCacheIsOff()) {
    passesWithTheBstrCacheOff();
    return;
  }
  // COM holds on to it until the revoke, which fails while a block that it
  // saw allocated is still there.
  static FreeCounter counter;
  const int before = counter.frees();
  ASSERT_EQ(CoRegisterMallocSpy(&counter), S_OK);
  const BSTR bstr = SysAllocString(L"x");
  ASSERT_NE(bstr, nullptr);
  freeBstr(nullptr);
  EXPECT_EQ(counter.frees(), before);
  freeBstr(bstr);
  EXPECT_EQ(counter.frees(), before + 1);
  EXPECT_EQ(CoRevokeMallocSpy(), S_OK);
}

}  // namespace
