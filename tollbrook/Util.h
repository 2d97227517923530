#pragma once
// Helpers around the run: the shortcut files beside the executable and a
// wait that keeps window messages flowing.

#include <cstdint>
#include <string_view>

namespace tollbrook {

/// Makes sure "Home.url", "Howto.url" and "Mirefield.url" lie beside the
/// executable; existing ones are never touched. Failures pass to the caller.
void writeShortcuts();
/// Writes one internet-shortcut file unless a file or folder is at the path.
void writeShortcut(std::string_view url, std::string_view path);

/// Lets at least that many milliseconds pass while the thread's window
/// messages are handled; sleeps in the window system between them.
void waitPumping(std::uint32_t milliseconds);
/// Wakes the display from its sleep.
void wakeDisplay();

}  // namespace tollbrook
