#pragma once
// Reading folder listings: the data of a listing split into lines, and the
// lines of MLSD and of LIST (Unix and DOS forms) read into entries.
// "Blank" here means the space character.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ftp/FileInfo.h"
#include "vetch/core/Exception.h"

namespace platform::ftp {

/// An MLSD line: facts "name=value" separated by ";", one blank, then the
/// name (everything after the first blank, blanks kept). Nothing when the
/// line has no blank or nothing after it. Facts without "=" are ignored.
/// "type" (fact name and value in any case) gives the kind: file, dir, cdir,
/// pdir; any other value Other; none Unknown. "size" must be decimal digits,
/// else no size. Other facts are not read.
std::optional<FtpFileInfo> parseMlsdLine(std::string_view line);

/// A LIST line in DOS form ("01-31-08  09:15PM  <DIR>  name", or a size in
/// place of "<DIR>") when it begins with a digit, else in Unix form
/// ("-rw-r--r-- 1 owner group 1234 Jan 31 09:15 name": d folder, - file,
/// l link as Other named before " -> ", anything else Unknown; the group may
/// be missing; the date is the 12 characters after the size and its
/// blanks, plus one blank). Nothing for lines with fewer than two blanks,
/// lines that do not fit their form, and lines without a name. The names
/// "." and ".." are the current and the parent folder. Times are not read.
std::optional<FtpFileInfo> parseListLine(std::string_view line);

/// Raised when a listing line exceeds the splitter's length limit.
class ListingLineTooLong : public vetch::core::Exception {
 public:
  using Exception::Exception;
};

/// Splits listing data, as it arrives in blocks, into lines: each ends at a
/// line feed, a carriage return just before it is dropped, and empty lines
/// are skipped. Each line goes to the handler as soon as it is complete;
/// only the unfinished line is kept.
class ListingSplitter {
 public:
  using LineHandler = std::function<void(std::string_view line)>;
  static constexpr std::size_t kDefaultMaxLine = 64 * 1024;

  /// Lines longer than `maxLine` bytes (without the line end) raise
  /// ListingLineTooLong.
  explicit ListingSplitter(LineHandler onLine, std::size_t maxLine = kDefaultMaxLine);

  void feed(std::string_view block);
  /// Delivers the last line when the data did not end with a line feed.
  void finish();

 private:
  void append(std::string_view piece);
  void deliver();
  [[noreturn]] void throwTooLong() const;

  LineHandler onLine_;
  std::size_t maxLine_;
  std::string pending_;
};

}  // namespace platform::ftp
