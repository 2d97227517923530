#include "platform/console/Console.h"

#include <string>

#include "vetch/sys/win32/Windows.h"
#include "vetch/text/Unicode.h"

namespace platform::console {
namespace {

void writeAll(HANDLE out, const char* data, size_t size) {
  while (size > 0) {
    DWORD written = 0;
    const DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    if (!WriteFile(out, data, chunk, &written, nullptr) || written == 0) return;  // a closed pipe is not our failure
    data += written;
    size -= written;
  }
}

// Asking costs a call into the system; the answer holds for as long as the
// handle does, so it is asked again only when standard output changes.
bool isConsole(HANDLE out) {
  static HANDLE asked = nullptr;
  static bool console = false;
  if (out != asked) {
    DWORD mode = 0;
    console = GetConsoleMode(out, &mode) != 0;
    asked = out;
  }
  return console;
}

}  // namespace

void writeLine(std::string_view text) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  std::string line(text);
  line += "\r\n";
  if (isConsole(out)) {
    const std::wstring units = vetch::text::toUtf16Lossy(line);
    DWORD written = 0;
    WriteConsoleW(out, units.data(), static_cast<DWORD>(units.size()), &written, nullptr);
    return;
  }
  writeAll(out, line.data(), line.size());
}

}  // namespace platform::console
