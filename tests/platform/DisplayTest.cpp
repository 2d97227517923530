#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ui/Display.h"

namespace {

using platform::ui::Display;

// Pumps until the condition holds or the bound passes. Sleeping in between
// relies on the display being woken; should nothing wake it, a guard thread
// does so once the bound has passed, so that the test fails instead of hanging.
template <typename Condition>
bool pumpUntil(Display& display, DWORD boundMs, Condition done) {
  const DWORD thread = GetCurrentThreadId();
  std::atomic<bool> finished = false;
  std::thread guard([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!finished && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    while (!finished) {
      PostThreadMessageW(thread, WM_NULL, 0, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  const DWORD start = GetTickCount();
  while (!done() && GetTickCount() - start < boundMs) {
    if (!display.readAndDispatch()) display.sleep();
  }
  finished = true;
  guard.join();
  return done();
}

TEST(Display, OneShotTimerRunsOnceWhileMessagesAreDispatched) {
  Display display;
  int runs = 0;
  const DWORD start = GetTickCount();
  display.timerExec(100, [&] {
    ++runs;
    display.wake();
  });
  ASSERT_TRUE(pumpUntil(display, 3000, [&] { return runs == 1; }));
  EXPECT_GE(GetTickCount() - start, 90u);
  // A one-shot timer does not come back.
  bool later = false;
  display.timerExec(300, [&] {
    later = true;
    display.wake();
  });
  ASSERT_TRUE(pumpUntil(display, 3000, [&] { return later; }));
  EXPECT_EQ(runs, 1);
}

TEST(Display, WakeEndsTheNextSleepAtOnce) {
  Display display;
  while (display.readAndDispatch()) {
  }
  display.wake();
  const DWORD start = GetTickCount();
  display.sleep();
  EXPECT_LT(GetTickCount() - start, 200u);
}

TEST(Display, ReadAndDispatchReportsWhetherThereWasAMessage) {
  Display display;
  while (display.readAndDispatch()) {
  }
  EXPECT_FALSE(display.readAndDispatch());
  PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
  EXPECT_TRUE(display.readAndDispatch());
  EXPECT_FALSE(display.readAndDispatch());
}

}  // namespace
