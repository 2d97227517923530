#pragma once
// Where the running executable lies.

#include <string>
#include <string_view>

namespace vetch::sys::win32 {

/// Full path of the running executable, UTF-8; empty when the system fails.
std::string executablePath();
/// The executable's folder with backslashes and one trailing backslash.
std::string executableDirectory();
/// The folder part of a path as executableDirectory forms it: up to and
/// including the last "/" or "\" (written as "\"); without a separator, up to
/// and including the first ":" or nothing.
std::string directoryOf(std::string_view path);

}  // namespace vetch::sys::win32
