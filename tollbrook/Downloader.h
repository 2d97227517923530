#pragma once
// Everything of one run: its settings, the FTP session, the remote files
// chosen for transfer and the count of files saved.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ftp/FileInfo.h"
#include "platform/ftp/FtpClient.h"
#include "tollbrook/LocalFiles.h"

namespace tollbrook {

class Downloader {
 public:
  Downloader() = default;
  /// Closes the session if one is open, without reporting failures; `close`
  /// is the form that reports them.
  ~Downloader() = default;
  Downloader(const Downloader&) = delete;
  Downloader& operator=(const Downloader&) = delete;

  /// Seconds that every wait for data on a data connection may last; one
  /// value for the whole process.
  inline static std::uint32_t timeout = 8;

  bool test = false;
  bool recurse = false;
  bool overwrite = false;
  std::vector<std::string> include;
  std::vector<std::string> exclude;
  /// Bounds in bytes, inclusive; -1 is no bound.
  std::int64_t maxSize = -1;
  std::int64_t minSize = -1;
  /// Accepted and kept, but no run applies them.
  std::int64_t modifiedBelow = std::numeric_limits<std::int64_t>::max();
  std::int64_t modifiedAbove = std::numeric_limits<std::int64_t>::max();
  std::string username;
  std::string password;
  std::string host;
  /// As given, though only 1 to 65535 can be connected to.
  std::uint32_t port = 21;
  /// "/" between folders, never a backslash.
  std::string remotePath;
  /// Backslash between folders, always ending with one.
  std::string localPath;
  bool passive = true;
  std::vector<platform::ftp::FtpFileInfo> files;
  std::uint32_t savedCount = 0;
  std::unique_ptr<platform::ftp::FtpClient> connection;

  /// Whether a file entry (its name the path relative to the remote folder)
  /// passes the include and exclude patterns and the size bounds.
  bool accepts(const platform::ftp::FtpFileInfo& entry) const;
  /// Lists the folder (relative to the remote folder; empty for itself),
  /// appends the accepted files to `files` and, when recursing, walks the
  /// sub-folders depth first. A failed listing passes to the caller, and so
  /// does a walk that would hold more than 1,000,000 files or 256 MiB.
  void collect(const std::string& folder);
  /// Logs in and changes to the remote folder, with console lines for each
  /// step; false (after saying why) when the session could not be opened.
  bool connect();
  /// Runs the whole job: session, walk, then each file skipped, or its
  /// folders made and the file transferred. True when files were found and
  /// handled (a failed file does not fail the run).
  bool download();
  /// Makes every missing folder on the way to the local file, below the
  /// local folder when the file lies in it.
  void createPath(const std::string& localFile);
  /// The settings on the console; the password only as a mask.
  void printSettings() const;
  /// Ends the session (QUIT) if one is open; a failure passes to the caller.
  void close();
  /// Makes one folder unless it is there; fails when a non-folder is in the
  /// way. Folders made or found are remembered for the whole process.
  void makeFolder(const std::string& folder);

 private:
  /// Counts the entries that the walk keeps of one listing, with the bytes
  /// they take once their names are paths below `prefix`; fails the walk
  /// when it would hold too many files or bytes.
  void hold(const std::string& prefix, const std::vector<platform::ftp::FtpFileInfo>& entries);

  std::uint64_t heldFiles_ = 0;
  std::uint64_t heldBytes_ = 0;
  /// The same-size test reads each local folder once per run.
  LocalFiles localFiles_;
};

}  // namespace tollbrook
