/*
 * Formats each record as one line ending in CRLF: local time stamp, level name padded to six,
 * logger name, then the text passed through text::shown. FileAppender writes that line to a file
 * opened for appending. Logger drops records below its threshold or when it has no appender.
 */
#include "platform/log/Logger.h"

#include <cstdio>

#include "platform/text/Utf8.h"
#include "vetch/core/Exception.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

namespace platform::log {
namespace {

std::string_view levelName(Level level) {
  switch (level) {
    case Level::Trace: return "Trace";
    case Level::Info: return "Info";
    case Level::Warn: return "Warn";
    case Level::Error: return "Error";
    case Level::Fatal: return "Fatal";
  }
  // A value outside the enumeration is named "Fatal".
  return "Fatal";
}

// UTF-8 continuation bytes have the bit pattern 10xxxxxx.
bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string recordLine(const SYSTEMTIME& t, Level level, std::string_view loggerName, std::string_view text) {
  char stamp[40];
  // The stamp is 23 characters; with a space, the level padded to six and another space it comes
  // to 31, which fits the 40-byte buffer.
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u,%03u %-6.*s ", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond, t.wMilliseconds, static_cast<int>(levelName(level).size()),
                levelName(level).data());
  std::string line(stamp);
  line.append(loggerName);
  line.append(" - ");
  line.append(text::shown(text));
  line.append("\r\n");
  return line;
}

std::string_view cutUtf8(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // A longer run of continuation bytes is no character at all: cutting it
  // anywhere splits nothing.
  constexpr std::size_t kMaxBackUp = 3;
  std::size_t end = limit;
  while (end > 0 && limit - end < kMaxBackUp && isContinuationByte(text[end])) --end;
  return isContinuationByte(text[end]) ? text.substr(0, limit) : text.substr(0, end);
}

FileAppender::FileAppender(const std::string& path)
    : file_(CreateFileW(vetch::text::toUtf16(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr)) {
  if (!file_) {
    throw vetch::core::Win32Exception(path + ": " + vetch::sys::win32::systemMessage(GetLastError()));
  }
}

void FileAppender::append(Level level, std::string_view loggerName, std::string_view text) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  // The line is built outside the lock, so the mutex covers only the write, which keeps lines from
  // several threads whole.
  const std::string line = recordLine(now, level, loggerName, text);
  std::lock_guard<std::mutex> hold(lock_);
  DWORD written = 0;
  // Unbuffered: the record is in the file when this returns.
  if (!WriteFile(file_.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) {
    throw vetch::core::Win32Exception("log: " + vetch::sys::win32::systemMessage(GetLastError()));
  }
}

void Logger::log(Level level, std::string_view text) {
  if (level < threshold_ || !appender_) return;
  appender_->append(level, name_, text);
}

}  // namespace platform::log
