#pragma once
// Lines on standard output, each ended by CR LF exactly. Redirected output
// gets the UTF-8 bytes; a real console gets the text as UTF-16.

#include <string_view>

#include "platform/format/Format.h"

namespace platform::console {

/// The text as it is ("{}" is not a placeholder), then CR LF.
void writeLine(std::string_view text);

template <typename... Values>
void printLine(std::string_view pattern, const Values&... values) {
  writeLine(format::format(pattern, values...));
}

}  // namespace platform::console
