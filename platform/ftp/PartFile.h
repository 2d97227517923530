#pragma once
// The local side of a retrieval: the data goes into a file of its own beside
// the target, which takes the target's place only once all of it is there.

#include <string>
#include <string_view>

#include "vetch/sys/win32/Handles.h"
#include "vetch/sys/win32/Windows.h"

namespace platform::ftp {

/// A new file named "<target>.part-<process id>-<number>" in the target's
/// folder, shared with no other opener. Until commit() the target stays as
/// it was; a PartFile destroyed without a commit deletes its file. Failures
/// raise FtpError with "<target>: <system text>".
class PartFile {
 public:
  /// Creates the file; `target` is a UTF-8 path.
  explicit PartFile(std::string_view target);
  ~PartFile();
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  /// Appends the bytes with one write.
  void write(std::string_view bytes);
  /// Closes the file and puts it in the target's place, replacing any file
  /// there.
  void commit();

 private:
  [[noreturn]] void fail() const;


  std::string target_;
  std::wstring wideTarget_;
  std::wstring widePart_;  // empty once the file has become the target
  vetch::sys::win32::FileHandle file_;
};

}  // namespace platform::ftp
