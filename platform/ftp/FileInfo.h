#pragma once
// One entry of a remote folder listing: what a walk needs of it and no more,
// since a walk may hold a million of them.

#include <cstdint>
#include <limits>
#include <string>

namespace platform::ftp {

enum class FtpFileType { Unknown, File, CurrentFolder, ParentFolder, Folder, Other };

/// The size of an entry whose listing gives none.
inline constexpr std::uint64_t kNoSize = std::numeric_limits<std::uint64_t>::max();

struct FtpFileInfo {
  std::string name;
  FtpFileType type = FtpFileType::Unknown;
  std::uint64_t size = kNoSize;

  bool hasSize() const { return size != kNoSize; }
};

}  // namespace platform::ftp
