/*
 * Reads back what a run of the tool leaves and builds the console texts tests expect. logRecords
 * splits log.txt at CR LF and matches each line against one regular expression, keeping level and
 * message. lastLogRecord is built on logRecords. lines gives each console line its CR LF ending.
 */
#include "tests/tool/ToolRuns.h"

#include <gtest/gtest.h>

#include <regex>

#include "tollbrook/Config.h"

namespace tooltest {

std::vector<LogRecord> logRecords(const testsupport::TempFolder& folder) {
  std::vector<LogRecord> records;
  const std::string content = folder.readFile("log.txt").value_or("");
  // The level is padded to six columns, e.g. "Info  ", and is trimmed before it is stored, so
  // records compare as {"Info", message}.
  static const std::regex layout(
      R"(^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2}),(\d{3}) (Trace |Info  |Warn  |Error |Fatal ) Tollbrook - ([^\r\n]*)$)");
  size_t start = 0;
  // A missing log.txt reads as empty and yields no records. A last line without CR LF fails the
  // test and ends the loop.
  while (start < content.size()) {
    const size_t end = content.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "log line without CR LF: " << content.substr(start);
      break;
    }
    const std::string line = content.substr(start, end - start);
    std::smatch fields;
    if (std::regex_match(line, fields, layout)) {
      // Only rough range checks on year, month and hour; the other fields must merely be digits.
      EXPECT_GE(std::stoi(fields[1]), 2000) << line;
      EXPECT_LE(std::stoi(fields[2]), 12) << line;
      EXPECT_LE(std::stoi(fields[4]), 23) << line;
      std::string level = fields[8];
      level.erase(level.find_last_not_of(' ') + 1);
      records.push_back({level, fields[9]});
    } else {
      ADD_FAILURE() << "not a log record: " << line;
    }
    // Skips the two bytes of CR LF.
    start = end + 2;
  }
  return records;
}

std::optional<LogRecord> lastLogRecord(const testsupport::TempFolder& folder) {
  std::vector<LogRecord> records = logRecords(folder);
  if (records.empty()) return std::nullopt;
  return std::move(records.back());
}

void PrintTo(const LogRecord& record, std::ostream* out) {
  *out << "{" << record.level << ", " << ::testing::PrintToString(record.message) << "}";
}

std::string usageOutput() { return tollbrook::Config().helpText() + "\r\n"; }

std::string lines(const std::vector<std::string>& each) {
  std::string joined;
  for (const std::string& line : each) joined += line + "\r\n";
  return joined;
}

}  // namespace tooltest
