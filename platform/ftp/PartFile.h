#pragma once
// The local side of a retrieval: the data goes into a file of its own, which
// takes the target's place only once all of it is there.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "vetch/sys/win32/Handles.h"
#include "vetch/sys/win32/Windows.h"

namespace platform::ftp {

/// A new file, shared with no other opener: ".part-<process id>-<number>"
/// in the folder given, or beside the target "<target name>.part-<process
/// id>-<number>", the target's name cut so that the whole name is no longer
/// than any volume allows. Until commit() the target stays as it was; a
/// PartFile destroyed without a commit deletes its file. Failures raise
/// FtpError with "<target>: <system text>".
class PartFile {
 public:
  /// Creates the file; `target` and `folder` are UTF-8 paths. The folder
  /// must lie on the target's volume.
  explicit PartFile(std::string_view target, std::string_view folder = {});
  ~PartFile();
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  /// Appends the bytes with one write.
  void write(std::string_view bytes);
  /// Puts the file in the target's place, replacing any file there, and
  /// closes it.
  void commit();

 private:
  [[noreturn]] void fail() const;

  std::string target_;
  std::wstring wideTarget_;
  std::wstring widePart_;  // empty once the file has become the target
  vetch::sys::win32::FileHandle file_;
};

/// A hidden folder "<parent>\.part-<process id>-<number>" for the part
/// files of many targets, removed when it is destroyed empty. Where a new
/// name costs a read of the whole folder (so under Wine), a part file made
/// here instead of beside its target in a large folder saves one such read.
class PartFolder {
 public:
  /// Whether the caller will write an entry of that name (UTF-8) in the
  /// parent; the folder never takes such a name.
  using IsTaken = std::function<bool(std::string_view name)>;

  /// Makes the folder; when it cannot be made, path() is empty and part
  /// files go beside their targets.
  PartFolder(std::string_view parent, const IsTaken& isTaken);
  ~PartFolder();
  PartFolder(const PartFolder&) = delete;
  PartFolder& operator=(const PartFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace platform::ftp
