/*
 * Tests the logger's record format and its file appender. recordLine builds one CR LF-ended line
 * from a time, a level, a name and text, escaping control characters so the text cannot pose as
 * further records. cutUtf8 shortens text to a byte limit without splitting a UTF-8 character. The
 * LogFolder tests go through Logger and FileAppender to a real file: records are appended after
 * existing content and filtered by a threshold, and formatted records are escaped and then cut to
 * 2048 bytes of text. Each test keeps its Logger in an inner block, so the logger is gone before
 * the file is read.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/fs/FileSystem.h"
#include "platform/log/Logger.h"
#include "vetch/core/Exception.h"
#include "vetch/text/Unicode.h"

namespace {

using platform::log::Level;

class LogFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process ID keeps parallel runs apart, and log.txt is deleted so each test starts without
    // a file.
    folder_ = vetch::text::fromUtf16z(temp) + "logtest-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryW(vetch::text::toUtf16(folder_).c_str(), nullptr);
    path_ = folder_ + "log.txt";
    DeleteFileW(vetch::text::toUtf16(path_).c_str());
  }
  void TearDown() override {
    DeleteFileW(vetch::text::toUtf16(path_).c_str());
    RemoveDirectoryW(vetch::text::toUtf16(folder_).c_str());
  }
  std::string folder_;
  std::string path_;
};

TEST(RecordLine, FieldsAndPadding) {
  SYSTEMTIME t{};
  t.wYear = 2026;
  t.wMonth = 3;
  t.wDay = 7;
  t.wHour = 9;
  t.wMinute = 5;
  t.wSecond = 4;
  t.wMilliseconds = 42;
  struct Case {
    Level level;
    const char* line;
  };
  // Every level is padded to six characters and followed by a space, so the name always starts at
  // the same column. The date and time fields are zero-padded, and milliseconds take three digits.
  const Case cases[] = {
      {Level::Info, "2026-03-07 09:05:04,042 Info   Tollbrook - text\r\n"},
      {Level::Error, "2026-03-07 09:05:04,042 Error  Tollbrook - text\r\n"},
      {Level::Trace, "2026-03-07 09:05:04,042 Trace  Tollbrook - text\r\n"},
      {Level::Warn, "2026-03-07 09:05:04,042 Warn   Tollbrook - text\r\n"},
      {Level::Fatal, "2026-03-07 09:05:04,042 Fatal  Tollbrook - text\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::log::recordLine(t, c.level, "Tollbrook", "text"), c.line);
}

// Whatever a record holds, it stays one line that no reader can take for two.
TEST(RecordLine, ControlCharactersAreEscaped) {
  SYSTEMTIME t{};
  t.wYear = 2026;
  t.wMonth = 1;
  t.wDay = 2;
  // The text's own CR LF and the forged record after it become escapes, so the result stays one
  // line; the braces are kept as written.
  EXPECT_EQ(platform::log::recordLine(t, Level::Error, "Tollbrook",
                                      "a\r\n2026-01-02 00:00:00,000 Info   Tollbrook - forged\n\x1B[2J\xE2\x80\xAE{}"),
            "2026-01-02 00:00:00,000 Error  Tollbrook - a\\x0D\\x0A2026-01-02 00:00:00,000 Info   Tollbrook - "
            "forged\\x0A\\x1B[2J\\u{202E}{}\r\n");
}

TEST(CutUtf8, NeverEndsInsideACharacter) {
  EXPECT_EQ(platform::log::cutUtf8("abcdef", 4), "abcd");
  EXPECT_EQ(platform::log::cutUtf8("abc", 4), "abc");
  // "a" then U+00E4 (2 bytes) then U+20AC (3 bytes).
  EXPECT_EQ(platform::log::cutUtf8("a\xC3\xA4\xE2\x82\xAC", 2), "a");
  EXPECT_EQ(platform::log::cutUtf8("a\xC3\xA4\xE2\x82\xAC", 3), "a\xC3\xA4");
  // A limit of 5 falls inside the three-byte character that starts at byte 3, so the cut backs up
  // to 3 bytes.
  EXPECT_EQ(platform::log::cutUtf8("a\xC3\xA4\xE2\x82\xAC", 5), "a\xC3\xA4");
  // A four-byte character cut after its first, second or third byte.
  for (std::size_t limit = 2; limit <= 4; ++limit) {
    EXPECT_EQ(platform::log::cutUtf8("a\xF0\x9F\x98\x80", limit), "a") << limit;
  }
}

// Continuation bytes that belong to no character: backing up over all of
// them would drop the whole text.
TEST(CutUtf8, BacksUpAtMostThreeBytes) {
  const std::string stray = "ab" + std::string(10, '\x80');
  // A cut at 6 lands among ten stray continuation bytes. The search gives up after three of them
  // and keeps all six bytes.
  EXPECT_EQ(platform::log::cutUtf8(stray, 6), stray.substr(0, 6));
  EXPECT_EQ(platform::log::cutUtf8(std::string(3000, '\x80'), 2048), std::string(2048, '\x80'));
}

TEST_F(LogFolder, RecordsAreAppendedAcrossAppendersWithThreshold) {
  // This existing content must stay, which shows the appender adds to the file rather than
  // replacing it.
  platform::fs::writeFile(path_, "earlier run\r\n");
  {
    platform::log::Logger logger("Tollbrook");
    logger.attach(std::make_shared<platform::log::FileAppender>(path_));
    logger.setThreshold(Level::Info);
    logger.info("{} files saved to {}", 2, "C:\\dl\\");
    logger.log(Level::Trace, "dropped");
    // With no values the text is taken as it is, braces included.
    logger.error("braces {} stay");
  }
  const std::string content = platform::fs::readAll(path_).value();
  ASSERT_EQ(content.rfind("earlier run\r\n", 0), 0u);
  // The expected pieces start after each record's 23-character date and time. The size check below
  // adds 23 per record and 13 for the earlier line.
  const std::string first = " Info   Tollbrook - 2 files saved to C:\\dl\\\r\n";
  const std::string second = " Error  Tollbrook - braces {} stay\r\n";
  const size_t at = content.find(first);
  ASSERT_NE(at, std::string::npos) << content;
  EXPECT_NE(content.find(second, at), std::string::npos) << content;
  EXPECT_EQ(content.find("dropped"), std::string::npos);
  // Two records after the earlier line, each one line with date and time.
  EXPECT_EQ(content.size(), 13 + 2 * 23 + first.size() + second.size());
}

TEST_F(LogFolder, FormattedRecordsAreCutPlainOnesAreNot) {
  const std::string longText(3000, 'x');
  {
    platform::log::Logger logger("Tollbrook");
    logger.attach(std::make_shared<platform::log::FileAppender>(path_));
    logger.info("{}", longText);
    logger.error(longText);
  }
  const std::string content = platform::fs::readAll(path_).value();
  const size_t firstEnd = content.find("\r\n");
  ASSERT_NE(firstEnd, std::string::npos);
  const size_t textStart = content.find(" - ") + 3;
  // The formatted record's text is exactly 2048 bytes, while the plain record on the next line
  // keeps all 3000.
  EXPECT_EQ(content.substr(textStart, firstEnd - textStart), std::string(2048, 'x'));
  const std::string secondLine = content.substr(firstEnd + 2);
  EXPECT_NE(secondLine.find(longText + "\r\n"), std::string::npos);
}

// A formatted record is shown escaped before it is cut, so that its text
// still fits in 2048 bytes; a plain one is escaped too, and not cut.
TEST_F(LogFolder, EveryRecordIsOneLine) {
  {
    platform::log::Logger logger("Tollbrook");
    logger.attach(std::make_shared<platform::log::FileAppender>(path_));
    logger.error("reply: {}", "No\r\n2026-01-02 00:00:00,000 Info   Tollbrook - forged");
    logger.error("own\r\nsecond line");
    logger.info("{}", std::string(1000, '\x1B'));
  }
  const std::string content = platform::fs::readAll(path_).value();
  const std::string first =
      " Error  Tollbrook - reply: No\\x0D\\x0A2026-01-02 00:00:00,000 Info   Tollbrook - forged\r\n";
  const std::string second = " Error  Tollbrook - own\\x0D\\x0Asecond line\r\n";
  std::string cut;
  // Each escape byte becomes the four characters \x1B, 4000 in all. Cut at 2048, that leaves
  // exactly 512 whole escapes.
  for (int i = 0; i < 512; ++i) cut += "\\x1B";
  const std::string third = " Info   Tollbrook - " + cut + "\r\n";
  EXPECT_EQ(content.size(), 3 * 23 + first.size() + second.size() + third.size()) << content;
  EXPECT_NE(content.find(first), std::string::npos) << content;
  EXPECT_NE(content.find(second), std::string::npos) << content;
  EXPECT_NE(content.find(third), std::string::npos) << content;
}

TEST_F(LogFolder, OthersMayReadButNotWriteWhileOpen) {
  platform::log::FileAppender appender(path_);
  const std::wstring path16 = vetch::text::toUtf16(path_);
  HANDLE reader = CreateFileW(path16.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  HANDLE writer = CreateFileW(path16.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  // The appender's open shares reading but not writing, so a second writer is refused while the
  // appender lives.
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
}

TEST_F(LogFolder, AFolderInPlaceOfTheFileFailsTheAppender) {
  CreateDirectoryW(vetch::text::toUtf16(path_).c_str(), nullptr);
  EXPECT_THROW(platform::log::FileAppender appender(path_), vetch::core::Win32Exception);
  // Removed here because TearDown only deletes a file at this path, and would then fail to remove
  // the folder around it.
  RemoveDirectoryW(vetch::text::toUtf16(path_).c_str());
}

}  // namespace
