#pragma once
// What end-to-end tests of the tool share: a folder with the tool, the log
// records it wrote, and the texts it is expected to show.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/ToolRun.h"

namespace tooltest {

struct LogRecord {
  std::string level;
  std::string message;
  bool operator==(const LogRecord&) const = default;
};
void PrintTo(const LogRecord& record, std::ostream* out);

/// The records of "log.txt" in the folder. Every line must be one record in
/// the layout (date, time with milliseconds, level in six columns, logger
/// name, CR LF); any other line fails the current test.
std::vector<LogRecord> logRecords(const testsupport::TempFolder& folder);
/// The last of those records; nothing when there is none.
std::optional<LogRecord> lastLogRecord(const testsupport::TempFolder& folder);

/// The usage text as the tool prints it, line end included.
std::string usageOutput();

/// Console lines joined with CR LF, each ended with it.
std::string lines(const std::vector<std::string>& each);

}  // namespace tooltest
