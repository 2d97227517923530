#pragma once
// One entry of a remote folder listing.

#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <string>

namespace platform::ftp {

enum class FtpFileType { Unknown, File, CurrentFolder, ParentFolder, Folder, Other };

/// The size of an entry whose listing gives none.
inline constexpr std::uint64_t kNoSize = std::numeric_limits<std::uint64_t>::max();

struct FtpFileInfo {
  std::string name;
  FtpFileType type = FtpFileType::Unknown;
  std::uint64_t size = kNoSize;
  /// The largest time point when the listing gives no time.
  std::chrono::system_clock::time_point modify = std::chrono::system_clock::time_point::max();
  std::chrono::system_clock::time_point create = std::chrono::system_clock::time_point::max();
  /// Media type, empty when not given.
  std::string mime;
  /// Every fact of an MLSD line by lower-cased name, with its value as sent.
  std::map<std::string, std::string> facts;

  bool hasSize() const { return size != kNoSize; }
};

}  // namespace platform::ftp
