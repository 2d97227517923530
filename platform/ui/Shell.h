#pragma once
// A top-level window that is never shown; it owns the message boxes.

#include <optional>
#include <string_view>

#include "vetch/sys/win32/Windows.h"

namespace platform::ui {

/// Create it on the thread of the display whose messages it shares.
class Shell {
 public:
  Shell();
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  HWND handle() const { return window_; }

 private:
  HWND window_;
};

/// A modal message box with one OK button and the error icon, owned by the
/// shell; the title is set only when one is given. Returns when dismissed.
void showErrorBox(const Shell& owner, std::string_view text, std::optional<std::string_view> title);

}  // namespace platform::ui
