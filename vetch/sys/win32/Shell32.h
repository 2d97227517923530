#pragma once
// Opening files and URLs with the shell.

#include <cstdint>
#include <string_view>

#include "vetch/sys/win32/Windows.h"

namespace vetch::sys::win32 {

/// ShellExecuteW; empty texts are passed as "not given". The result is the
/// system's, unjudged (above 32 means success).
std::intptr_t shellExecute(HWND window, std::string_view operation, std::string_view file,
                           std::string_view parameters, std::string_view directory, int showCommand);
/// Opens a URL or file with the shell's default verb, maximised; the
/// outcome is not reported.
void openMaximized(std::string_view target);

}  // namespace vetch::sys::win32
