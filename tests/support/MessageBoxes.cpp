/*
 * Finds and dismisses message boxes shown by a given process. The top-level windows are searched
 * for a visible dialog of that process, its caption and text go to the callback, and OK is posted
 * to it. answerBoxes repeats this until no such box is visible, or until the deadline passes while
 * a box is closing.
 */
#include "tests/support/MessageBoxes.h"

#include "vetch/text/Unicode.h"

namespace testsupport {
namespace {

std::string windowText(HWND window) {
  std::wstring text(GetWindowTextLengthW(window) + 1, L'\0');
  // The buffer has room for the terminator, and the copied length then trims it.
  text.resize(GetWindowTextW(window, text.data(), static_cast<int>(text.size())));
  return vetch::text::fromUtf16(text);
}

struct BoxSearch {
  DWORD processId;
  HWND found = nullptr;
};

BOOL CALLBACK matchBox(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<BoxSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search.processId || !IsWindowVisible(window)) return TRUE;
  wchar_t className[8];
  const int units = GetClassNameW(window, className, 8);
  if (std::wstring_view(className, units) != L"#32770") return TRUE;
  search.found = window;
  // FALSE ends EnumWindows at the first match, while TRUE goes on to the next window.
  return FALSE;
}

HWND visibleBoxOf(DWORD processId) {
  BoxSearch search{processId};
  EnumWindows(matchBox, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const BoxSeen& box) {
  return out << "{caption \"" << box.caption << "\", text \"" << box.text << "\"}";
}

// A box is modal, so the next one can only come once the last is gone:
// waiting for that keeps a box from being counted twice.
void answerBoxes(DWORD processId, std::chrono::steady_clock::time_point deadline,
                 const std::function<void(BoxSeen)>& seen) {
  while (const HWND box = visibleBoxOf(processId)) {
    seen({windowText(box), windowText(GetDlgItem(box, 0xFFFF))});
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    while (IsWindow(box) && IsWindowVisible(box)) {
      if (std::chrono::steady_clock::now() >= deadline) return;
      Sleep(1);
    }
  }
}

}  // namespace testsupport
