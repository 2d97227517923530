#pragma once
// The few file-system operations the tool needs, on UTF-8 paths. Failures
// raise vetch::core::Win32Exception with the system's message text.

#include <optional>
#include <string>
#include <string_view>

namespace platform::fs {

/// Whether a file or a folder exists at the path.
bool exists(std::string_view path);
bool isFolder(std::string_view path);
/// The whole file as bytes; nothing when it cannot be opened or read.
std::optional<std::string> readAll(std::string_view path);
/// Creates or replaces the file with the bytes, shared with nobody while open.
void writeFile(std::string_view path, std::string_view bytes);
/// Creates one folder; the failure's text is the path, ": " and the system's message.
void createFolder(std::string_view path);

}  // namespace platform::fs
