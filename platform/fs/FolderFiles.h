#pragma once
// The sizes of the files in one folder, read in one pass. Where a lookup of
// a missing name reads the whole folder (so under Wine), one pass answers
// for every name at the cost of a single lookup.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform::fs {

class FolderFiles {
 public:
  /// A folder that holds nothing.
  FolderFiles() = default;
  /// Reads the files directly in the folder (UTF-8 path). A folder that is
  /// missing or cannot be read holds nothing.
  explicit FolderFiles(std::string_view folder);

  /// The size of the file of that name, the name matched as Windows matches
  /// file names (ignoring case); nothing when no file has it, a folder of
  /// that name included.
  std::optional<std::uint64_t> sizeOf(std::string_view name) const;
  /// A file of that name now has this size.
  void set(std::string_view name, std::uint64_t size);

 private:
  struct IgnoringCase {
    bool operator()(const std::wstring& left, const std::wstring& right) const;
  };
  std::map<std::wstring, std::uint64_t, IgnoringCase> sizes_;
};

}  // namespace platform::fs
