/*
 * Makes sure three internet-shortcut files sit beside the executable, each pointing at a
 * configured link tagged with the build's shortcut query, and waits while still dispatching window
 * messages. In waitPumping, a display timer sets a shared flag and wakes the display, so that the
 * sleep between messages ends once the wait is due.
 */
#include "tollbrook/Util.h"

#include <memory>
#include <string>

#include "platform/format/Format.h"
#include "platform/fs/FileSystem.h"
#include "tollbrook/BuildSettings.h"
#include "tollbrook/Config.h"
#include "vetch/sys/win32/SpecPath.h"
#include "vetch/sys/win32/Windows.h"

namespace tollbrook {

void writeShortcuts() {
  const std::string query = TOLLBROOK_SHORTCUT_QUERY;
  const std::string folder = vetch::sys::win32::executableDirectory();
  const struct {
    const char* fileName;
    std::string link;
  } shortcuts[] = {
      {"Home.url", config().homeLink()},
      {"Howto.url", config().howtoLink()},
      {"Mirefield.url", config().siblingLink()},
  };
  for (const auto& shortcut : shortcuts) {
    // The URL is the link, "?", the query and "&shortcut". The file name is appended as it is,
    // because executableDirectory already ends in a backslash.
    writeShortcut(shortcut.link + "?" + query + "&shortcut", folder + shortcut.fileName);
  }
}

void writeShortcut(std::string_view url, std::string_view path) {
  if (platform::fs::exists(path)) return;
  platform::fs::writeFile(path, platform::format::format("[InternetShortcut]\r\nURL={}\r\nShowCommand=3", url));
}

void waitPumping(std::uint32_t milliseconds) {
  // The flag is on the heap and shared with the timer callback, which holds its own copy, so the
  // callback can still run after this function returns.
  const auto due = std::make_shared<bool>(false);
  const auto setTimer = [&due](std::uint32_t delay) {
    display().timerExec(delay, [due] {
      *due = true;
      wakeDisplay();
    });
  };
  setTimer(milliseconds);
  const DWORD start = GetTickCount();
  // The subtraction is done in DWORD arithmetic, so the elapsed count stays right even when
  // GetTickCount wraps around during the wait.
  for (DWORD elapsed; (elapsed = GetTickCount() - start) < milliseconds;) {
    if (display().readAndDispatch()) continue;
    // A timer can fire a tick before the counter shows the whole wait; a new
    // one for the rest keeps the sleep from outlasting the wait.
    if (*due) {
      *due = false;
      setTimer(milliseconds - elapsed);
    }
    display().sleep();
  }
}

void wakeDisplay() { display().wake(); }

}  // namespace tollbrook
