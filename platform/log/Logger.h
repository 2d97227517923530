#pragma once
// A named logger with a threshold, writing each record as one line through
// a file appender:
//   2026-12-14 09:05:03,042 Info   Tollbrook - 3 files saved to C:\dl\ CR LF
// A record's control characters are written escaped (text::shown), so that
// no text, wherever it came from, can start a line that reads as a record.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/format/Format.h"
#include "vetch/sys/win32/Handles.h"
#include "vetch/sys/win32/Windows.h"

namespace platform::log {

enum class Level { Trace, Info, Warn, Error, Fatal };

/// Formatted record texts are cut to this many bytes.
constexpr std::size_t kMaxFormattedBytes = 2048;

/// The record line for a local time, ending with CR LF; the text is shown
/// with its control characters escaped, line breaks included.
std::string recordLine(const SYSTEMTIME& localTime, Level level, std::string_view loggerName, std::string_view text);
/// At most `limit` bytes of the text, never ending inside a UTF-8 sequence:
/// a cut inside one backs up to its first byte, at most three bytes.
std::string_view cutUtf8(std::string_view text, std::size_t limit);

/// Appends records to a file that it opens on construction (created when
/// missing). Others may read the file meanwhile, but not write it.
class FileAppender {
 public:
  /// Raises vetch::core::Win32Exception when the file cannot be opened.
  explicit FileAppender(const std::string& path);
  void append(Level level, std::string_view loggerName, std::string_view text);

 private:
  vetch::sys::win32::FileHandle file_;
  std::mutex lock_;
};

class Logger {
 public:
  explicit Logger(std::string name) : name_(std::move(name)) {}
  void setThreshold(Level threshold) { threshold_ = threshold; }
  void attach(std::shared_ptr<FileAppender> appender) { appender_ = std::move(appender); }

  /// A record whose text is kept as it is, braces and all.
  void log(Level level, std::string_view text);
  /// A record of the filled-in pattern, its values shown escaped, cut to
  /// kMaxFormattedBytes.
  template <typename First, typename... Rest>
  void log(Level level, std::string_view pattern, const First& first, const Rest&... rest) {
    if (level < threshold_) return;
    const std::string text = format::formatShown(pattern, first, rest...);
    log(level, cutUtf8(text, kMaxFormattedBytes));
  }

  template <typename... Values>
  void info(std::string_view pattern, const Values&... values) {
    log(Level::Info, pattern, values...);
  }
  template <typename... Values>
  void error(std::string_view pattern, const Values&... values) {
    log(Level::Error, pattern, values...);
  }

 private:
  std::string name_;
  Level threshold_ = Level::Info;
  std::shared_ptr<FileAppender> appender_;
};

}  // namespace platform::log
