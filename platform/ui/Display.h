#pragma once
// The window system as the tool's one thread sees it: one message step at a
// time, a wait for the next message, a wake-up and one-shot timers.

#include <cstdint>
#include <functional>
#include <map>

#include "vetch/sys/win32/Windows.h"

namespace platform::ui {

class Display {
 public:
  /// Binds to the calling thread, which must be the only one to use it.
  Display();
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  /// Handles one pending message or due timer; false when there was none.
  bool readAndDispatch();
  /// Blocks until a new message arrives.
  void sleep();
  /// Ends a sleep in progress, or the next one, at once.
  void wake();
  /// Runs the action once, on this thread, after the delay, while the
  /// thread dispatches messages.
  void timerExec(std::uint32_t milliseconds, std::function<void()> action);

 private:
  static void CALLBACK onTimer(HWND, UINT, UINT_PTR id, DWORD);

  DWORD threadId_;
  std::map<UINT_PTR, std::function<void()>> timers_;
};

}  // namespace platform::ui
