#pragma once
// Temporary folders for tests, and where Wine keeps a Windows path on Linux.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

/// A new, empty folder under the system's temporary folder; it is removed
/// with everything in it on destruction (a failed removal fails the test).
/// Names given to the file helpers are relative to the folder and may hold
/// "\" to reach into sub-folders. They are taken exactly: a trailing dot or
/// blank stays, and "CON" is a file, not the console; "/" is no separator.
class TempFolder {
 public:
  /// The folder's name is the prefix followed by a number that makes it new.
  explicit TempFolder(std::string_view prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  /// UTF-8 Windows path ending with a backslash.
  const std::string& path() const { return path_; }
  /// The whole content of a file; nothing when it cannot be opened.
  std::optional<std::string> readFile(std::string_view name) const;
  /// Creates or replaces a file with exactly these bytes; throws
  /// vetch::core::Exception on failure.
  void writeFile(std::string_view name, std::string_view bytes) const;
  /// Creates a folder; throws vetch::core::Exception on failure.
  void makeFolder(std::string_view name) const;
  /// The names of the files and folders directly in the folder, or in the
  /// sub-folder given, sorted.
  std::vector<std::string> names(std::string_view subFolder = {}) const;

 private:
  std::string path_;
};

/// The Linux path that Wine maps a Windows path to, without a trailing
/// slash; throws vetch::core::Exception when Wine cannot tell.
std::string unixPath(std::string_view windowsPath);

}  // namespace testsupport
