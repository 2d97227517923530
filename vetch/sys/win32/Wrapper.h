#pragma once
// Thin wrappers of a few Win32 calls, in UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vetch/sys/win32/Windows.h"

namespace vetch::sys::win32 {

/// The process's wide command line as the system splits it
/// (CommandLineToArgvW), each argument in UTF-8; element 0 is the program.
std::vector<std::string> commandLineArguments();
/// GetModuleFileNameW of the module (null: the executable); empty on failure.
std::string moduleFileName(HMODULE module);
/// Sleeps; always true.
bool sleepMs(std::uint32_t milliseconds);
/// ExpandEnvironmentStringsW; no text when the system reports a size of 0.
std::optional<std::string> expandEnvironment(std::string_view text);
/// The system's message text for a Win32, Winsock or HRESULT code, without
/// its final line break; no text when the system has none for the code.
std::optional<std::string> findSystemMessage(unsigned long code);
/// findSystemMessage, or "Error <code>" when the system has no text.
std::string systemMessage(unsigned long code);
/// The text for a code from a module's own message table (a module loaded
/// as data will do), without its final line break; nothing when the module
/// has no text for the code.
std::optional<std::string> moduleMessage(HMODULE module, unsigned long code);

}  // namespace vetch::sys::win32
