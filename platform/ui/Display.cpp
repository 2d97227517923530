/*
 * Wraps the calling thread's Win32 message queue. Construction creates the queue and records the
 * instance in a thread-local pointer; readAndDispatch and sleep pump the queue and wait on it, and
 * wake posts a message that does nothing. One-shot timers are thread timers without a window.
 * Their ids key the actions in timers_, and onTimer finds the display through the thread-local
 * pointer.
 */
#include "platform/ui/Display.h"

#include <utility>

#include "vetch/core/Exception.h"
#include "vetch/sys/win32/Wrapper.h"

namespace platform::ui {
namespace {

// Timer procedures get no context; each thread has at most one display.
thread_local Display* threadDisplay = nullptr;

}  // namespace

Display::Display() : threadId_(GetCurrentThreadId()) {
  // The throw comes before the pointer is set, so the thread's first display stays registered.
  if (threadDisplay != nullptr) throw vetch::core::Exception("This thread already has a display");
  MSG ignored;
  // The first user32 call gives the thread its message queue.
  PeekMessageW(&ignored, nullptr, 0, 0, PM_NOREMOVE);
  threadDisplay = this;
}

Display::~Display() {
  // Timers still pending are killed so that their callbacks cannot fire after the display is gone.
  for (const auto& timer : timers_) KillTimer(nullptr, timer.first);
  threadDisplay = nullptr;
}

bool Display::readAndDispatch() {
  MSG message;
  if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return false;
  TranslateMessage(&message);
  DispatchMessageW(&message);
  return true;
}

void Display::sleep() { WaitMessage(); }

void Display::wake() { PostThreadMessageW(threadId_, WM_NULL, 0, 0); }

void Display::timerExec(std::uint32_t milliseconds, std::function<void()> action) {
  const UINT_PTR id = SetTimer(nullptr, 0, milliseconds, &Display::onTimer);
  if (id == 0) throw vetch::core::Win32Exception("SetTimer: " + vetch::sys::win32::systemMessage(GetLastError()));
  timers_[id] = std::move(action);
}

void CALLBACK Display::onTimer(HWND, UINT, UINT_PTR id, DWORD) {
  // SetTimer repeats, so the timer is killed first to make it fire only once.
  KillTimer(nullptr, id);
  Display* display = threadDisplay;
  if (display == nullptr) return;
  const auto timer = display->timers_.find(id);
  if (timer == display->timers_.end()) return;
  // The action is moved out and its entry erased before it runs. An action that schedules new
  // timers or throws therefore leaves no stale entry behind.
  const std::function<void()> action = std::move(timer->second);
  display->timers_.erase(timer);
  action();
}

}  // namespace platform::ui
