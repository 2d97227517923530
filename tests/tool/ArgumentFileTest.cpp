// Arguments taken from a file named by "@path".

#include <gtest/gtest.h>

#include "tests/tool/ToolRuns.h"

namespace {

using testsupport::BoxSeen;
using testsupport::RunResult;
using testsupport::ToolFolder;
using tooltest::logRecords;
using tooltest::usageOutput;

// Each test gets a fresh folder holding the tool, and relative file names are written into it.
class ArgumentFile : public ::testing::Test {
 protected:
  // One required option reported missing proves which arguments the tool saw.
  void expectMissing(const std::vector<std::string>& arguments, const std::string& option) {
    // The message must appear once on the console with CR LF and once in a box, and the exit code
    // stays 0 even on this error. The first argument tells the cases apart in a failure.
    const std::string message = option + " required but was not discovered";
    const RunResult run = tool_.run(arguments);
    EXPECT_EQ(run.output, message + "\r\n") << arguments[0];
    EXPECT_EQ(run.boxes, (std::vector<BoxSeen>{{"Arguments parse error", message}})) << arguments[0];
    EXPECT_EQ(run.exitCode, 0u);
  }

  ToolFolder tool_{testsupport::tollbrookExePath()};
};

// The bare name, the quoted name and the full path each fail only on "local", which proves all
// three lines of the same file were read.
TEST_F(ArgumentFile, PathIsTakenFromTheToolsFolderUnlessItHasADrive) {
  tool_.writeFile("args.txt", "--host=h\r\n--remote=/\r\n--username=u\r\n");
  expectMissing({"@args.txt"}, "local");
  expectMissing({"@\"args.txt\""}, "local");
  expectMissing({"@" + tool_.path() + "args.txt"}, "local");
}

// --host=h given after the file name is dropped, so host is reported missing.
TEST_F(ArgumentFile, LinesReplaceEveryCommandLineArgument) {
  tool_.writeFile("args.txt", "--remote=/\n--username=u\n--password=p\n");
  expectMissing({"@args.txt", "--host=h"}, "host");
}

// The path holds a blank, and the message shows it unquoted, so the quotes around the line were
// removed. Blank lines and the final form-feed line add no argument.
TEST_F(ArgumentFile, LinesLoseSurroundingBlanksAndQuotes) {
  const std::string missing = "C:\\no where";
  tool_.writeFile("args.txt", " \r\n  --host=h \t\r\n\"--remote=/\"\r\n\t\"--local=" + missing +
                                  "\"  \r\n--username=u\r\n  --password=p\r\n\r\n \f");
  const RunResult run = tool_.run({"@args.txt"});
  EXPECT_EQ(run.output, "Specified path does not exists: " + missing + "\r\n");

  // A quoted "--password=" gives an empty value, which counts as missing.
  tool_.writeFile("args.txt", "--host=h\n--remote=/\n--local=" + tool_.path() + "\n--username=u\n\"--password=\"\n");
  expectMissing({"@args.txt"}, "password");
}

// The first line starts with the mark's bytes, so it no longer reads as --host.
TEST_F(ArgumentFile, ByteOrderMarkStaysInTheFirstArgument) {
  tool_.writeFile("args.txt", "\xEF\xBB\xBF--host=h\r\n--remote=/\r\n--username=u\r\n");
  expectMissing({"@args.txt"}, "host");
}

// The folder is not read, so "@args.txt" stays as an argument, --host=h counts, and remote is the
// first option missing.
TEST_F(ArgumentFile, FolderInPlaceOfTheFileLeavesTheCommandLineAsItIs) {
  tool_.makeFolder("args.txt");
  expectMissing({"@args.txt", "--host=h"}, "remote");
}

// The cases are two lines, one blank line, and a line followed by an empty line.
TEST_F(ArgumentFile, FewerThanThreeLinesShowTheUsage) {
  for (const char* content : {"--host=h\r\n--remote=/\r\n", "  \r\n", "--host=h\n\n"}) {
    tool_.writeFile("args.txt", content);
    const RunResult run = tool_.run({"@args.txt"});
    EXPECT_EQ(run.output, usageOutput()) << content;
    EXPECT_TRUE(run.boxes.empty()) << content;
  }
  // Checked after all three runs, so none of them wrote a log record.
  EXPECT_TRUE(logRecords(tool_).empty());
}

TEST_F(ArgumentFile, MissingFileIsReportedThenTheUsage) {
  // The path in the message is resolved against the tool's folder.
  const std::string message = "Specified path does not exists: " + tool_.path() + "missing.txt";
  const RunResult run = tool_.run({"@missing.txt"});
  EXPECT_EQ(run.output, message + "\r\n" + usageOutput());
  EXPECT_EQ(run.boxes, (std::vector<BoxSeen>{{"Arguments parse error", message}}));
  EXPECT_EQ(logRecords(tool_).size(), 1u);
  EXPECT_EQ(run.exitCode, 0u);
}

// The file's bytes reach the console, the log and the box only escaped; a
// NUL byte names no folder, though the text before it does.
TEST_F(ArgumentFile, ControlCharactersFromTheFileAreShownEscaped) {
  const struct {
    std::string line;
    std::string message;
  } cases[] = {
      {"--port=\x1B[2J\xE2\x80\xAE\xC2\x9B\x9B", "Invalid port number: \\x1B[2J\\u{202E}\\u{009B}\\x9B"},
      {"--local=" + tool_.path() + std::string("\0x", 2), "Specified path does not exists: " + tool_.path() + "\\x00x"},
  };
  // The tool folder and its log persist across cases, so each run adds one Error record to those
  // of earlier runs.
  std::vector<tooltest::LogRecord> records;
  for (const auto& c : cases) {
    // The first value of an option counts.
    tool_.writeFile("args.txt", c.line + "\r\n--host=h\r\n--remote=/\r\n--local=" + tool_.path() +
                                    "\r\n--username=u\r\n--password=p\r\n");
    const RunResult run = tool_.run({"@args.txt"});
    EXPECT_EQ(run.output, c.message + "\r\n");
    EXPECT_EQ(run.boxes, (std::vector<BoxSeen>{{"Arguments parse error", c.message}}));
    records.push_back({"Error", c.message});
    EXPECT_EQ(logRecords(tool_), records);
  }
}

}  // namespace
