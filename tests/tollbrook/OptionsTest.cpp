/*
 * Table-driven test of tollbrook::readOptions. Each case's arguments are followed by the five
 * required options, parsed into a CommandLine, and read into a fresh Downloader while standard
 * output is captured and message boxes are answered. The Downloader's fields are then compared
 * with the defaults as changed by the case's expect function. A case with a message must print it
 * once and show it in one box; a valid case must print nothing and show no box.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "tests/tollbrook/InProcess.h"
#include "tollbrook/Tollbrook.h"

// GCC 12 warns wrongly about overlapping copies when short string literals
// fill a vector inside a lambda (its bug 105651).
#pragma GCC diagnostic ignored "-Wrestrict"

namespace {

using namespace std::string_literals;
using tollbrook::Downloader;

// The fields the option reader fills, compared as a whole.
struct Settings {
  // These defaults are what the required options produce; the local folder gains a trailing
  // backslash.
  std::string localPath = "C:\\dl\\";
  std::string host = "h";
  std::string remotePath = "/pub";
  std::string username = "u";
  std::string password = "p";
  // A port read from the command line must fit std::uint32_t: 4294967295 is accepted and
  // 4294967296 is rejected.
  std::uint32_t port = 21;
  bool passive = true;
  // Matches the value the test assigns before each case.
  std::uint32_t timeout = 8;
  bool recurse = false;
  std::vector<std::string> include;
  std::vector<std::string> exclude;
  // -1 for both size bounds is what stays when no size bound is stored, for example with
  // "--size=5".
  std::int64_t maxSize = -1;
  std::int64_t minSize = -1;
  // The maximum of std::int64_t for both modification bounds is what stays when no modification
  // bound is stored.
  std::int64_t modifiedBelow = std::numeric_limits<std::int64_t>::max();
  std::int64_t modifiedAbove = std::numeric_limits<std::int64_t>::max();
  bool overwrite = false;
  bool test = false;
  // Defaulted comparison covers every field, so any field the reader changes shows as a mismatch.
  bool operator==(const Settings&) const = default;
};

// Lets Google Test print both sides of a Settings mismatch; each pattern is bracketed so empty and
// blank pieces stay visible.
std::ostream& operator<<(std::ostream& out, const Settings& s) {
  out << "local " << s.localPath << ", host " << s.host << ", remote " << s.remotePath << ", username " << s.username
      << ", password " << s.password << ", port " << s.port << ", passive " << s.passive
      << ", timeout " << s.timeout << ", recurse " << s.recurse << ", include";
  for (const auto& p : s.include) out << " [" << p << "]";
  out << ", exclude";
  for (const auto& p : s.exclude) out << " [" << p << "]";
  return out << ", max " << s.maxSize << ", min " << s.minSize << ", below " << s.modifiedBelow << ", above "
             << s.modifiedAbove << ", overwrite " << s.overwrite << ", test " << s.test;
}

// Positional aggregate initialisation: the order here must follow the field order in Settings.
Settings settingsOf(const Downloader& d) {
  return {d.localPath, d.host,    d.remotePath, d.username,      d.password,      d.port,      d.passive,
          d.timeout,   d.recurse, d.include,    d.exclude,       d.maxSize,       d.minSize,   d.modifiedBelow,
          d.modifiedAbove, d.overwrite, d.test};
}

struct Case {
  std::vector<std::string> arguments;  // before the required options, so that their values come first
  void (*expect)(Settings&);           // what differs from the defaults
  std::string message;                 // empty when every option is valid
};

// For cases where no field differs from the defaults.
void unchanged(Settings&) {}

// Worked examples: "--port", "2121", "21" keeps 2121, the first value; "--size=<100" gives 100 ×
// 1024 = 102400. 9007199254740991 × 1024 = 2^63 − 1024 still fits std::int64_t, while the next
// integer is rejected. The NUL-byte cases show reading in the order local, host, remote, username,
// password: the invalid option and every required one after it stay empty, and those before it
// keep their values.
const Case kCases[] = {
    {{}, unchanged, ""},
    // Port: presence, first value, names.
    {{"--port"}, unchanged, ""},
    {{"--port="}, unchanged, ""},
    {{"--port=2121", "--port=21"}, [](Settings& s) { s.port = 2121; }, ""},
    {{"--port", "2121", "21"}, [](Settings& s) { s.port = 2121; }, ""},
    {{"--port:2121"}, [](Settings& s) { s.port = 2121; }, ""},
    {{"--Port=2121"}, unchanged, ""},
    {{"-port=2121"}, unchanged, ""},
    // Number syntax.
    {{"--port=  +80"}, [](Settings& s) { s.port = 80; }, ""},
    {{"--port=\t-+80"}, [](Settings& s) { s.port = 80; }, ""},
    {{"--port=-0"}, [](Settings& s) { s.port = 0; }, ""},
    {{"--port= "}, [](Settings& s) { s.port = 0; }, ""},
    // Any port the conversion gives is kept as given; only connecting to it fails.
    {{"--port=4294967295"}, [](Settings& s) { s.port = 4294967295u; }, ""},
    {{"--port=3000000000"}, [](Settings& s) { s.port = 3000000000u; }, ""},
    {{"--port=80 "}, unchanged, "Invalid port number: 80 "},
    {{"--port=0x10"}, unchanged, "Invalid port number: 0x10"},
    {{"--port=4294967296"}, unchanged, "Invalid port number: 4294967296"},
    {{"--port=-1"}, unchanged, "Invalid port number: -1"},
    {{"--port=99999999999999999999"}, unchanged, "Invalid port number: 99999999999999999999"},
    // A value of bytes that are no character is not empty; it is quoted escaped.
    {{"--port=\x80"}, unchanged, "Invalid port number: \\x80"},
    {{"--port=\xC3\xA4"}, unchanged, "Invalid port number: \xC3\xA4"},
    {{"--size=<\x80"}, unchanged, "Invalid size value: <\\x80"},
    {{"--size=\x80\xBF"}, unchanged, "Invalid size value: \\x80\\xBF"},
    {{"--size=\xC3\xA4"}, unchanged, ""},
    // Control characters in a value reach neither the console nor the box.
    {{"--passive=\x1B[2J\r\n\xE2\x80\xAE"}, unchanged,
     "Invalid passive value: \\x1B[2j\\x0D\\x0A\\u{202E}\r\nvalid value is true or false"},
    // Time-out; nothing after an invalid option is read.
    {{"--timeout=0"}, [](Settings& s) { s.timeout = 0; }, ""},
    {{"--timeout=abc", "--recurse=true"}, unchanged, "Invalid timeout number: abc"},
    {{"--recurse=true", "--timeout=30"},
     [](Settings& s) {
       s.recurse = true;
       s.timeout = 30;
     },
     ""},
    // Booleans: lower-cased, and quoted lower-cased.
    {{"--passive=FALSE"}, [](Settings& s) { s.passive = false; }, ""},
    {{"--passive=Yes"}, unchanged, "Invalid passive value: yes\r\nvalid value is true or false"},
    {{"--recurse= true"}, unchanged, "Invalid recurse value:  true\r\nvalid value is true or false"},
    {{"--overwrite=True"}, [](Settings& s) { s.overwrite = true; }, ""},
    {{"--overwrite=1"}, unchanged, "Invalid overwrite value: 1\r\nValid value is true or false"},
    {{"--test=No"}, unchanged, "Invalid test value: no\r\nValid value is true or false"},
    {{"--test=TRUE"}, [](Settings& s) { s.test = true; }, ""},
    // Separators of the two folders.
    {{"--local=C:/data/in"}, [](Settings& s) { s.localPath = "C:\\data\\in\\"; }, ""},
    {{"--local=C:\\data\\"}, [](Settings& s) { s.localPath = "C:\\data\\"; }, ""},
    {{"--remote=\\pub\\files\\"}, [](Settings& s) { s.remotePath = "/pub/files"; }, ""},
    {{"--remote=/"}, [](Settings& s) { s.remotePath = "/"; }, ""},
    {{"--remote=pub//"}, [](Settings& s) { s.remotePath = "pub/"; }, ""},
    // Pattern lists keep empty pieces and blanks.
    {{"--include=a.txt|b.doc"}, [](Settings& s) { s.include = {"a.txt", "b.doc"}; }, ""},
    {{"--include=|"}, [](Settings& s) { s.include = {"", ""}; }, ""},
    {{"--exclude=a|| b |"}, [](Settings& s) { s.exclude = {"a", "", " b ", ""}; }, ""},
    // Size bounds in units of 1024 bytes.
    {{"--size=<100"}, [](Settings& s) { s.maxSize = 102400; }, ""},
    {{"--size=>0"}, [](Settings& s) { s.minSize = 0; }, ""},
    {{"--size=5"}, unchanged, ""},
    {{"--size=<"}, unchanged, ""},
    {{"--size=<9007199254740991"}, [](Settings& s) { s.maxSize = 9007199254740991LL * 1024; }, ""},
    {{"--size=<9007199254740992"}, unchanged, "Invalid size value: <9007199254740992"},
    {{"--size=x12a"}, unchanged, "Invalid size value: x12a"},
    {{"--size==12"}, unchanged, "Invalid size value: =12\r\nmust begin with < or >"},
    {{"--size=< 5"}, unchanged, "Invalid size value: < 5"},
    {{"--size=<+5"}, unchanged, "Invalid size value: <+5"},
    // Modification bounds: kept, never applied.
    {{"--modified=<-5"}, [](Settings& s) { s.modifiedBelow = -5; }, ""},
    {{"--modified=< 5"}, [](Settings& s) { s.modifiedBelow = 5; }, ""},
    {{"--modified=>7"}, [](Settings& s) { s.modifiedAbove = 7; }, ""},
    {{"--modified==5"}, unchanged, "Invalid modified value: =5\r\nmust begin with < or >"},
    {{"--modified=<5x"}, unchanged, "Invalid modified number: <5x"},
    // Only the first invalid option is reported; those before it stay stored.
    {{"--recurse=true", "--port=x", "--size=x"}, unchanged, "Invalid port number: x"},
    {{"--port=2121", "--size=<x", "--test=maybe"}, [](Settings& s) { s.port = 2121; }, "Invalid size value: <x"},
    {{"--size=x", "--test=maybe"}, unchanged, "Invalid test value: maybe\r\nValid value is true or false"},
    // A NUL byte would cut the value short at the first Win32 or socket call;
    // an option without a message of its own names itself.
    {{"--local=C:\\dl\0x"s},
     [](Settings& s) { s.localPath = s.host = s.remotePath = s.username = s.password = ""; },
     "Invalid local value: C:\\dl\\x00x"},
    {{"--host=127.0.0.1\0x"s}, [](Settings& s) { s.host = s.remotePath = s.username = s.password = ""; },
     "Invalid host value: 127.0.0.1\\x00x"},
    {{"--remote=/pub\0x"s}, [](Settings& s) { s.remotePath = s.username = s.password = ""; },
     "Invalid remote value: /pub\\x00x"},
    {{"--username=u\0x"s}, [](Settings& s) { s.username = s.password = ""; }, "Invalid username value: u\\x00x"},
    {{"--password=p\0x"s}, [](Settings& s) { s.password = ""; }, "Invalid password value: p\\x00x"},
    {{"--port=21\0"s}, unchanged, "Invalid port number: 21\\x00"},
    {{"--passive=true\0"s}, unchanged, "Invalid passive value: true\\x00\r\nvalid value is true or false"},
    {{"--timeout=5\0"s}, unchanged, "Invalid timeout number: 5\\x00"},
    {{"--include=a\0b"s}, unchanged, "Invalid include value: a\\x00b"},
    {{"--exclude=a\0b"s}, unchanged, "Invalid exclude value: a\\x00b"},
    {{"--size=<5\0"s}, unchanged, "Invalid size value: <5\\x00"},
    {{"--modified=<5\0"s}, unchanged, "Invalid modified number: <5\\x00"},
    {{"--test=true\0"s}, unchanged, "Invalid test value: true\\x00\r\nValid value is true or false"},
};

// Brackets each argument so empty ones and trailing blanks are visible in failure output.
std::string describe(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += "[" + argument + "] ";
  return text;
}

TEST(ReadOptions, EveryOptionConvertedCheckedAndStored) {
  for (const Case& c : kCases) {
    std::vector<std::string> arguments = c.arguments;
    // Appended after the case's arguments; since the first value of an option wins, a case can
    // override any of these.
    for (const char* required : {"--host=h", "--remote=/pub", "--local=C:\\dl", "--username=u", "--password=p"}) {
      arguments.push_back(required);
    }
    platform::args::CommandLine parsed;
    parsed.parse(arguments);
    // Assigned through the class name, so the value carries over between cases unless reset here
    // to the Settings default.
    Downloader::timeout = 8;
    Downloader downloader;

    // Must exist before readOptions runs, so that a box shown on invalid input is answered and the
    // call can return.
    intool::BoxAnswerer boxes;
    intool::CapturedOutput output;
    const bool valid = tollbrook::readOptions(parsed, downloader);
    // Restores standard output before any assertion prints.
    const std::string printed = output.text();

    Settings expected;
    c.expect(expected);
    EXPECT_EQ(settingsOf(downloader), expected) << describe(c.arguments);
    EXPECT_EQ(valid, c.message.empty()) << describe(c.arguments);
    if (c.message.empty()) {
      EXPECT_EQ(printed, "") << describe(c.arguments);
      EXPECT_TRUE(boxes.boxes().empty()) << describe(c.arguments);
    } else {
      // The message is printed followed by CRLF and shown as the text of one box whose caption is
      // "Arguments parse error".
      EXPECT_EQ(printed, c.message + "\r\n") << describe(c.arguments);
      EXPECT_EQ(boxes.boxes(), (std::vector<testsupport::BoxSeen>{{"Arguments parse error", c.message}}))
          << describe(c.arguments);
    }
  }
}

}  // namespace
