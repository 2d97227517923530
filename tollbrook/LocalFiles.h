#pragma once
// The sizes of the local files that a run compares with the remote ones,
// each folder read once. The run meets the folders depth first, so only the
// folders on the way to the current one are kept.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/fs/FolderFiles.h"

namespace tollbrook {

class LocalFiles {
 public:
  /// The size of the local file (a path with backslashes); nothing when
  /// there is no file at the path.
  std::optional<std::uint64_t> sizeOf(const std::string& file);
  /// The run has made this folder: it holds nothing yet.
  void madeFolder(const std::string& folder);
  /// The run has saved the file with this size.
  void saved(const std::string& file, std::uint64_t size);

 private:
  /// The entry of the folder, after those of folders not on its way are
  /// dropped; null when the folder has not been read.
  platform::fs::FolderFiles* find(const std::string& folder);

  std::vector<std::pair<std::string, platform::fs::FolderFiles>> onTheWay_;
};

}  // namespace tollbrook
