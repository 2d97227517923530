/*
 * Tests for tollbrook::waitPumping. The wait must last its time while sleeping rather than
 * spinning, measured by the thread's CPU time. Messages posted during the wait must be dispatched,
 * and a zero wait must return at once without dispatching. WakeGuard keeps a broken wait from
 * hanging the test, and CountingWindow counts the WM_APP messages that are dispatched to it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tollbrook/Config.h"
#include "tollbrook/Util.h"
#include "vetch/sys/win32/Windows.h"

namespace {

// FILETIME counts 100 ns units, so dividing by 10000 gives ms; for example, 1,500,000 ticks of
// kernel plus user time is 150 ms.
std::uint64_t threadCpuMs() {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  const auto ticks = [](FILETIME t) { return (std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return (ticks(kernel) + ticks(user)) / 10000;
}

// Should the wait's own timer never end its sleep, this wakes the thread
// every 50 ms once three seconds have passed: the test then fails on the
// time taken instead of hanging.
class WakeGuard {
 public:
  // thread_ and done_ are declared before guard_, so both are set before the guard thread starts.
  // That thread checks done_ every 10 ms for up to 3000 ms, then posts WM_NULL to the test thread
  // every 50 ms.
  WakeGuard()
      : thread_(GetCurrentThreadId()), guard_([this] {
          for (int waited = 0; !done_ && waited < 3000; waited += 10) Sleep(10);
          while (!done_) {
            PostThreadMessageW(thread_, WM_NULL, 0, 0);
            Sleep(50);
          }
        }) {}
  ~WakeGuard() {
    // done_ must be set before join, or the guard loop would never end.
    done_ = true;
    guard_.join();
  }

 private:
  DWORD thread_;
  std::atomic<bool> done_ = false;
  std::thread guard_;
};

// A window of the tool's thread that counts what it is sent.
LRESULT CALLBACK countingProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  // The count's address comes from GWLP_USERDATA, which the constructor sets. Only WM_APP is
  // counted.
  if (message == WM_APP) ++*reinterpret_cast<int*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return DefWindowProcW(window, message, w, l);
}

class CountingWindow {
 public:
  CountingWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = countingProcedure;
    windowClass.lpszClassName = L"WaitTestCounter";
    // In a later test the class is already registered, and the window is still created from it.
    RegisterClassW(&windowClass);
    // The window belongs to the creating thread, so messages posted to it wait in that thread's
    // queue until it pumps.
    window_ = CreateWindowExW(0, L"WaitTestCounter", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&count));
  }
  ~CountingWindow() { DestroyWindow(window_); }
  HWND handle() const { return window_; }
  int count = 0;

 private:
  HWND window_;
};

TEST(WaitPumping, LastsTheWaitWithoutSpinning) {
  const WakeGuard guard;
  const std::uint64_t cpuBefore = threadCpuMs();
  const DWORD start = GetTickCount();
  tollbrook::waitPumping(500);
  const DWORD elapsed = GetTickCount() - start;
  EXPECT_GE(elapsed, 500u);
  EXPECT_LT(elapsed, 1500u);
  // Spinning for 500 ms would use about that much CPU; sleeping uses almost none.
  EXPECT_LT(threadCpuMs() - cpuBefore, 100u) << "the wait must sleep, not spin";
}

TEST(WaitPumping, MessagesArrivingDuringTheWaitAreHandled) {
  const WakeGuard guard;
  CountingWindow counter;
  // The post lands 100 ms into the 400 ms wait, so the count reaches 1 only if the wait
  // dispatches.
  std::thread sender([&] {
    Sleep(100);
    PostMessageW(counter.handle(), WM_APP, 0, 0);
  });
  tollbrook::waitPumping(400);
  sender.join();
  EXPECT_EQ(counter.count, 1);
}

TEST(WaitPumping, ZeroReturnsAtOnceWithoutHandlingMessages) {
  const WakeGuard guard;
  CountingWindow counter;
  PostMessageW(counter.handle(), WM_APP, 0, 0);
  const DWORD start = GetTickCount();
  tollbrook::waitPumping(0);
  EXPECT_LT(GetTickCount() - start, 50u);
  EXPECT_EQ(counter.count, 0);
  // Its timer fires later and only wakes the display.
  tollbrook::waitPumping(200);
  // The 200 ms wait dispatches the message that was posted before the zero wait.
  EXPECT_EQ(counter.count, 1);
}

}  // namespace
