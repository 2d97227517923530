// The ends of a run that come before any connection: usage, missing and
// invalid arguments, start-up failure.

#include <gtest/gtest.h>

#include "tests/tool/ToolRuns.h"

namespace {

using testsupport::BoxSeen;
using testsupport::RunResult;
using testsupport::ToolFolder;
using tooltest::lastLogRecord;
using tooltest::LogRecord;
using tooltest::logRecords;
using tooltest::usageOutput;

// Caption of every box raised for an argument error.
constexpr char kArgumentsCaption[] = "Arguments parse error";

class Arguments : public ::testing::Test {
 protected:
  ToolFolder tool_{testsupport::tollbrookExePath()};
};

TEST_F(Arguments, UsageRequests) {
  // No arguments and --help print the same usage, with no box and exit code 0.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"--help"}}) {
    const RunResult run = tool_.run(arguments);
    EXPECT_EQ(run.output, usageOutput());
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(run.boxes.empty());
  }
  EXPECT_TRUE(logRecords(tool_).empty());
}

TEST_F(Arguments, UsageListsEveryOptionWithItsSyntax) {
  const std::string usage = tool_.run({"--help"}).output;
  for (const char* option : {"--host=", "--port=", "--remote=", "--local=", "--username=", "--password=", "--timeout=",
                             "--passive=", "--recurse=", "--include=", "--exclude=", "--size=", "--modified=",
                             "--overwrite=", "--test=", "@"}) {
    // Only checks that each option text appears somewhere in the usage, not where.
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

TEST_F(Arguments, FirstMissingRequiredOptionIsReported) {
  struct Case {
    std::vector<std::string> arguments;
    std::string missing;
  };
  // Cases: a repeated or upper-case --help and "@a" do not give the usage; option names are
  // case-sensitive, so --Host is not host; an empty --password= counts as missing. With only
  // --host given, remote is the one reported.
  const Case cases[] = {
      {{"--help", "--help"}, "host"},
      {{"--HELP"}, "host"},
      {{"@a"}, "host"},
      {{"--host=h"}, "remote"},
      {{"--host=h", "--remote=/", "--username=u", "--password=p"}, "local"},
      {{"--host=h", "--remote=/", "--local=" + tool_.path(), "--password=p"}, "username"},
      {{"--host=h", "--remote=/", "--local=" + tool_.path(), "--username=u", "--password="}, "password"},
      {{"--Host=h", "--remote=/", "--local=" + tool_.path(), "--username=u", "--password=p"}, "host"},
  };
  for (const Case& c : cases) {
    const std::string message = c.missing + " required but was not discovered";
    const RunResult run = tool_.run(c.arguments);
    EXPECT_EQ(run.output, message + "\r\n") << c.arguments[0];
    EXPECT_EQ(run.boxes, (std::vector<BoxSeen>{{kArgumentsCaption, message}})) << c.arguments[0];
    EXPECT_EQ(run.exitCode, 0u);
    // Only the last log record is compared.
    EXPECT_EQ(lastLogRecord(tool_), (LogRecord{"Error", message}));
  }
}

// A file or a device in place of the folder would fail every transfer.
TEST_F(Arguments, MissingLocalFolderIsReportedWithoutUsage) {
  tool_.writeFile("a file", "");
  std::vector<LogRecord> records;
  // The missing folder's name holds braces, which appear literally in the message. The other two
  // cases are a plain file and the NUL device.
  for (const std::string& local : {tool_.path() + "no such {} folder", tool_.path() + "a file", std::string("NUL")}) {
    const RunResult run = tool_.run({"--host=h", "--remote=/", "--local=" + local, "--username=u", "--password=p"});
    const std::string message = "Specified path does not exists: " + local;
    EXPECT_EQ(run.output, message + "\r\n");
    EXPECT_EQ(run.boxes, (std::vector<BoxSeen>{{kArgumentsCaption, message}}));
    records.push_back({"Error", message});
    EXPECT_EQ(logRecords(tool_), records);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(tool_.readFile("Home.url").has_value()) << "shortcut files are written on this end too";
  }
}

TEST_F(Arguments, LogFileThatCannotBeOpenedStopsBeforeTheRun) {
  // A folder named log.txt stops the log file from being opened.
  tool_.makeFolder("log.txt");
  const RunResult run = tool_.run({"--help"});
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_NE(run.output.find("log.txt"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Tollbrook mirrors"), std::string::npos) << "the entry routine must not run";
  EXPECT_TRUE(run.boxes.empty());
  // Unlike the missing-folder case, this end writes no Home.url.
  EXPECT_FALSE(tool_.readFile("Home.url").has_value());
}

}  // namespace
