// The log file beside the tool.

#include <gtest/gtest.h>

#include "tests/tool/ToolRuns.h"

namespace {

using testsupport::BoxSeen;
using testsupport::RunResult;
using tooltest::LogRecord;
using tooltest::logRecords;

// The log file is created empty first, so the two records expected at the end can only come from
// these two runs.
TEST(Log, RunsAppendToTheSameFileAndBracesStayLiteral) {
  const testsupport::ToolFolder tool{testsupport::tollbrookExePath()};
  tool.writeFile("log.txt", "");
  // This run has no remote and writes the first Error record; finding it still there after the
  // second run shows that runs append to the log rather than replace it.
  tool.run({"--host=h"});
  // The braces in this path must come out unchanged in the message, the box and the log, not be
  // filled in as placeholders.
  const std::string local = tool.path() + "{} and {}";
  const RunResult run = tool.run({"--host={}", "--remote=/", "--local=" + local, "--username=u", "--password=p"});
  const std::string message = "Specified path does not exists: " + local;
  EXPECT_EQ(run.output, message + "\r\n");
  EXPECT_EQ(run.boxes, (std::vector<BoxSeen>{{"Arguments parse error", message}}));
  EXPECT_EQ(logRecords(tool), (std::vector<LogRecord>{{"Error", "remote required but was not discovered"},
                                                      {"Error", message}}));
}

}  // namespace
