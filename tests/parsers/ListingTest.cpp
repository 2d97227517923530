/*
 * Checks the listing parsers: parseMlsdLine for MLSD fact lines, parseListLine for Unix and DOS
 * style LIST lines, and ListingSplitter, which cuts received blocks into lines. Line cases pair an
 * input with the expected entry or with none, and expectEntries runs a table through a parser
 * comparing name, kind and size. An absent size is kNoSize, and hasSize must agree with it.
 * Splitter tests cut the same data at every point and expect the same lines, and check that an
 * overlong line raises ListingLineTooLong.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ftp/Listing.h"

namespace {

using namespace platform::ftp;

// What a line should give; no value means no entry.
struct Entry {
  std::string name;
  FtpFileType type;
  // Defaults to kNoSize, so a case that gives no size expects the parser to find none.
  std::uint64_t size = kNoSize;
};

struct LineCase {
  std::string line;
  std::optional<Entry> expected;
};

// Taking the array by reference lets tables of any length be passed without a separate count.
template <std::size_t N>
void expectEntries(const LineCase (&cases)[N], std::optional<FtpFileInfo> (*parse)(std::string_view)) {
  for (const LineCase& c : cases) {
    const auto info = parse(c.line);
    // ASSERT ends the test at the first mismatch, since the lines below dereference both
    // optionals.
    ASSERT_EQ(info.has_value(), c.expected.has_value()) << "line: [" << c.line << "]";
    if (!info) continue;
    EXPECT_EQ(info->name, c.expected->name) << "line: [" << c.line << "]";
    // The kinds are compared as int so that a failure message shows their numeric values.
    EXPECT_EQ(static_cast<int>(info->type), static_cast<int>(c.expected->type)) << "line: [" << c.line << "]";
    EXPECT_EQ(info->size, c.expected->size) << "line: [" << c.line << "]";
    // Checks that hasSize and the kNoSize marker always tell the same story.
    EXPECT_EQ(info->hasSize(), c.expected->size != kNoSize) << "line: [" << c.line << "]";
  }
}

// Facts come before the first blank, split at ';', with fact names and kind values
// case-insensitive; everything after that blank is the name, kept whole even with further blanks
// or ';'. A line with no blank, or nothing after it, gives no entry.
TEST(MlsdLine, NameKindAndSize) {
  const LineCase cases[] = {
      {"type=file;size=1234;modify=20250131091500;perm=r;unique=801g1234; a.txt", Entry{"a.txt", FtpFileType::File, 1234}},
      {"type=dir;size=4096;modify=20250131091500;perm=el;unique=801g5; sub", Entry{"sub", FtpFileType::Folder, 4096}},
      {"type=cdir;modify=20250131091500;perm=el; .", Entry{".", FtpFileType::CurrentFolder}},
      {"type=pdir;modify=20250131091500;perm=el; ..", Entry{"..", FtpFileType::ParentFolder}},
      {"Type=FILE;Size=10;Modify=20250131091500; Upper.TXT", Entry{"Upper.TXT", FtpFileType::File, 10}},
      {"type=Dir; d", Entry{"d", FtpFileType::Folder}},
      // The name is everything after the first blank.
      {"type=file;size=5; name with  two blanks", Entry{"name with  two blanks", FtpFileType::File, 5}},
      {"type=file;size=5;  leading blank", Entry{" leading blank", FtpFileType::File, 5}},
      {"type=file;size=5; \xC3\xA4rger.txt", Entry{"\xC3\xA4rger.txt", FtpFileType::File, 5}},
      {"type=file;size=5; a;b=c.txt", Entry{"a;b=c.txt", FtpFileType::File, 5}},
      // Kinds other than the four, and no kind at all.
      {"type=OS.unix=slink:/etc; link", Entry{"link", FtpFileType::Other}},
      {"type=; empty", Entry{"empty", FtpFileType::Other}},
      {"size=7; untyped", Entry{"untyped", FtpFileType::Unknown, 7}},
      {" nofacts", Entry{"nofacts", FtpFileType::Unknown}},
      // Pieces without "=" are ignored.
      {"type=file;junk;size=7;; x", Entry{"x", FtpFileType::File, 7}},
      // Other facts, well-formed or not, change nothing.
      {"modify=2025013109150x;create=;media-type=text/plain;UNIX.mode=0644;type=file;size=3; m.txt",
       Entry{"m.txt", FtpFileType::File, 3}},
      {"type=file;size=3;modify=99991231235959;sizes=9;typed=dir; n.txt", Entry{"n.txt", FtpFileType::File, 3}},
      // A size that is not plain decimal digits gives no size.
      {"type=file;size=12a; bad", Entry{"bad", FtpFileType::File}},
      {"type=file;size=; bad", Entry{"bad", FtpFileType::File}},
      {"type=file;size=-1; bad", Entry{"bad", FtpFileType::File}},
      {"type=file;size=18446744073709551616; bad", Entry{"bad", FtpFileType::File}},
      {"type=file;size=18446744073709551614; big", Entry{"big", FtpFileType::File, 18446744073709551614u}},
      // Lines that cannot be read.
      {"", std::nullopt},
      {"type=file;size=5;a.txt", std::nullopt},
      {"type=file;size=5; ", std::nullopt},
  };
  expectEntries(cases, parseMlsdLine);
}

// The first mode character picks the kind: '-' file, 'd' folder, or current and parent folder for
// "." and "..", 'l' Other with any " -> target" cut off, anything else such as 'p' Unknown. The
// name follows the time or year after one blank, so a second blank stays in the name.
TEST(ListLine, UnixForm) {
  const LineCase cases[] = {
      // vsftpd
      {"-rw-r--r--    1 0        0            1234 Jan 31 09:15 name with  two blanks",
       Entry{"name with  two blanks", FtpFileType::File, 1234}},
      {"drwxr-xr-x    2 0        0            4096 Dec 14  2025 old", Entry{"old", FtpFileType::Folder, 4096}},
      {"-rw-r--r--    1 0        0               3 Jan  1 09:15  leading blank", Entry{" leading blank", FtpFileType::File, 3}},
      {"-rw-r--r--    1 0        0               3 Jan  1 09:15 \xC3\xA4rger.txt", Entry{"\xC3\xA4rger.txt", FtpFileType::File, 3}},
      {"lrwxrwxrwx    1 0        0               5 Jan 31 09:15 latest -> a.txt", Entry{"latest", FtpFileType::Other, 5}},
      {"lrwxrwxrwx    1 0        0               5 Jan 31 09:15 latest", Entry{"latest", FtpFileType::Other, 5}},
      {"drwxr-xr-x    2 0        0            4096 Jan 31 09:15 .", Entry{".", FtpFileType::CurrentFolder, 4096}},
      {"drwxr-xr-x    5 0        0            4096 Jan 31 09:15 ..", Entry{"..", FtpFileType::ParentFolder, 4096}},
      {"prw-r--r--    1 0        0               0 Jan 31 09:15 fifo", Entry{"fifo", FtpFileType::Unknown, 0}},
      // " -> " splits only links.
      {"-rw-r--r-- 1 owner group 3 Jan 31 09:15 a -> b", Entry{"a -> b", FtpFileType::File, 3}},
      // Without a group the field before the date is the size.
      {"-rw-r--r-- 1 owner 1234 Jan 31 09:15 nogroup.txt", Entry{"nogroup.txt", FtpFileType::File, 1234}},
      {"-rw-r--r-- 1 owner group Jan 31 09:15 nosize.txt", Entry{"nosize.txt", FtpFileType::File}},
      // Lines without an entry.
      {"total 8", std::nullopt},
      {"-rw-r--r--:1:0:0:1234:Jan:31 09:15:x", std::nullopt},
      {"-rw-r--r-- 1 a b 1", std::nullopt},
      {"-rw-r--r--    1 0        0            1234 Jan 31 09:15", std::nullopt},
      {"-rw-r--r--    1 0        0            1234 Jan 31 09:15 ", std::nullopt},
      {"-rw-r--r--                  x y", std::nullopt},
  };
  expectEntries(cases, parseListLine);
}

// The date must be two-digit month, day and year joined by '-', the time must end in upper-case AM
// or PM, then "<DIR>" or a size, then the name; a size that is not all digits ("12a4") still gives
// an entry, only without a size.
TEST(ListLine, DosForm) {
  const LineCase cases[] = {
      // IIS
      {"01-31-08  09:15PM       <DIR>          sub", Entry{"sub", FtpFileType::Folder}},
      {"01-31-08  09:15AM                 1234 a.txt", Entry{"a.txt", FtpFileType::File, 1234}},
      {"12-01-19  11:59PM                    0 name with  two blanks.txt",
       Entry{"name with  two blanks.txt", FtpFileType::File, 0}},
      {"01-31-08  09:15PM       <DIR>          .", Entry{".", FtpFileType::CurrentFolder}},
      {"01-31-08  09:15PM       <DIR>          ..", Entry{"..", FtpFileType::ParentFolder}},
      {"01-31-08 09:15PM 1234 one blank.txt", Entry{"one blank.txt", FtpFileType::File, 1234}},
      {"01-31-08  09:15PM  12a4 odd.txt", Entry{"odd.txt", FtpFileType::File}},
      // Lines that do not fit the form, or lack a name.
      {"1-31-08  09:15PM  1234 a.txt", std::nullopt},
      {"01/31/08  09:15PM  1234 a.txt", std::nullopt},
      {"01-31-2008  09:15PM  1234 a.txt", std::nullopt},
      {"01-31-08  09:15  1234 a.txt", std::nullopt},
      {"01-31-08  09:15pm  1234 a.txt", std::nullopt},
      {"01-31-0809:15PM 1234 a.txt", std::nullopt},
      {"01-31-08  09:15PM  1234", std::nullopt},
      {"01-31-08  09:15PM  1234 ", std::nullopt},
      {"01-31-08  09:15PM  ", std::nullopt},
  };
  expectEntries(cases, parseListLine);
}

// Feeds `blocks`, then finishes, and gives the lines delivered.
std::vector<std::string> split(const std::vector<std::string>& blocks, std::size_t maxLine = ListingSplitter::kDefaultMaxLine) {
  std::vector<std::string> lines;
  // The callback keeps each delivered line; capturing lines by reference holds because the
  // splitter does not outlive this function.
  ListingSplitter splitter([&lines](std::string_view line) { lines.emplace_back(line); }, maxLine);
  for (const std::string& block : blocks) splitter.feed(block);
  // Needed to deliver a last line that has no line ending, such as "e" in the data below.
  splitter.finish();
  return lines;
}

// Both "\r\n" and "\n" end a line, a "\r" not directly before "\n" stays in the line, and empty
// lines are not delivered: the data yields "a", "bb", "\rc", "d\r" and "e", the two empty lines
// being dropped.
TEST(ListingSplitter, LinesWhereverTheBlocksBreak) {
  const std::string data = "a\r\n\r\nbb\n\n\rc\r\nd\r\r\ne";
  const std::vector<std::string> expected = {"a", "bb", "\rc", "d\r", "e"};
  // Cuts run from 0 to the full length, so an empty block on either side and a "\r\n" split across
  // two blocks are all covered.
  for (std::size_t cut = 0; cut <= data.size(); ++cut) {
    EXPECT_EQ(split({data.substr(0, cut), data.substr(cut)}), expected) << "cut at " << cut;
  }
  // The hardest split: every byte arrives as its own block.
  std::vector<std::string> bytes;
  for (char c : data) bytes.emplace_back(1, c);
  EXPECT_EQ(split(bytes), expected);
}

// Lines arrive during feed as soon as their ending is seen, and finish with nothing pending adds
// no empty line.
TEST(ListingSplitter, DeliversEachLineAsItCompletes) {
  std::vector<std::string> lines;
  ListingSplitter splitter([&lines](std::string_view line) { lines.emplace_back(line); });
  splitter.feed("one\ntw");
  EXPECT_EQ(lines, std::vector<std::string>{"one"});
  splitter.feed("o\n");
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
  splitter.finish();
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
}

// With a limit of 8, eight bytes before the ending fit while nine fail, whether the ending is "\n"
// or "\r\n", missing entirely at finish, or the bytes come in several blocks; the last case shows
// an overlong line between good ones still throws.
TEST(ListingSplitter, LineLengthLimit) {
  struct Case {
    std::vector<std::string> blocks;
    bool tooLong;
  };
  const Case cases[] = {
      {{"12345678\n"}, false},
      {{"12345678\r\n"}, false},
      {{"1234", "5678", "\r", "\n"}, false},
      {{"12345678"}, false},
      {{"123456789\n"}, true},
      {{"123456789\r\n"}, true},
      {{"123456789"}, true},
      {{"12345", "6789", "0"}, true},
      {{"ok\n", "123456789\r\n", "ok\n"}, true},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& block : c.blocks) joined += block;
    if (c.tooLong) {
      EXPECT_THROW(split(c.blocks, 8), ListingLineTooLong) << "data: [" << joined << "]";
    } else {
      EXPECT_NO_THROW(split(c.blocks, 8)) << "data: [" << joined << "]";
    }
  }
}

// No block ever holds a line ending; 16 blocks make exactly 65536 bytes, so the limit is passed
// within the 17th feed, long before all 1000 blocks are fed.
TEST(ListingSplitter, EndlessLineFailsBeforeTheDataEnds) {
  std::size_t delivered = 0;
  ListingSplitter splitter([&delivered](std::string_view) { ++delivered; });
  const std::string block(4096, 'x');
  std::string message;
  try {
    for (int i = 0; i < 1000; ++i) splitter.feed(block);
  } catch (const ListingLineTooLong& e) {
    message = e.message();
  }
  EXPECT_EQ(message, "A listing line is longer than 65536 bytes");
  // Nothing of the overlong line is delivered before the failure.
  EXPECT_EQ(delivered, 0u);
}

}  // namespace
