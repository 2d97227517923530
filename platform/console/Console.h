#pragma once
// Lines on standard output, each ended by CR LF exactly. Redirected output
// gets the UTF-8 bytes; a real console gets the text as UTF-16.

#include <string_view>

#include "platform/format/Format.h"

namespace platform::console {

/// The text as it is ("{}" is not a placeholder), then CR LF.
void writeLine(std::string_view text);

/// The pattern filled with the values, then CR LF. The values are shown with
/// their control characters escaped, so that none can forge a line or drive
/// the terminal; the pattern's own line breaks stay.
template <typename... Values>
void printLine(std::string_view pattern, const Values&... values) {
  writeLine(format::formatShown(pattern, values...));
}

}  // namespace platform::console
