// Which remote files the include, exclude and size options let through to
// the mirror, against real FTP servers.

#include <gtest/gtest.h>

#include "tests/tool/MirrorFixture.h"

namespace tooltest {
namespace {

using testsupport::RunResult;

class MirrorFilters : public MirrorRun {};

INSTANTIATE_TEST_SUITE_P(Servers, MirrorFilters, ::testing::ValuesIn(kServers), serverName);

TEST_P(MirrorFilters, OnlyAdmittedFilesAreFoundAndFetched) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> admitted;
  };
  const std::vector<std::string> below = {"sub/a.txt", "sub/b.log", "sub/deeper/c.txt", "sub/empty.dat"};
  const Case cases[] = {
      {{"--include=*.txt"}, {"a.txt", "UPPER.TXT", kNonAsciiName, "sub/a.txt", "sub/deeper/c.txt"}},
      {{"--include=a.txt"}, {"a.txt"}},
      {{"--include=a.txt|*.log"}, {"a.txt", "sub/b.log"}},
      // Patterns are trimmed; ASCII letters match in either case.
      {{"--include= *.LOG\t"}, {"sub/b.log"}},
      // Letters beyond ASCII must be the same bytes.
      {{"--include=GR\xC3\xBC\xC3\x9F.TXT|gr\xC3\x9C*"}, {kNonAsciiName}},
      {{"--exclude=sub/*"}, allBut(below)},
      // Folders are never matched, so excluding one excludes nothing.
      {{"--exclude=sub|sub/deeper"}, remoteNames()},
      // An empty piece rejects nothing.
      {{"--exclude=|a.txt"}, allBut({"a.txt"})},
      // The size counts units of 1024 bytes; both bounds are inclusive.
      {{"--size=<1"}, allBut({"1025.dat", "big.bin"})},
      {{"--size=>1"}, {"1024.dat", "1025.dat", "big.bin"}},
      {{"--include=*.txt", "--exclude=sub/*", "--size=<1"}, {"a.txt", "UPPER.TXT", kNonAsciiName}},
      // An empty or blank piece admits nothing.
      {{"--include= "}, {}},
      {{"--include=|"}, {}},
      {{"--include=*.none", "--test=true"}, {}},
  };
  int number = 0;
  for (const Case& c : cases) {
    const std::string local = "case-" + std::to_string(++number);
    SCOPED_TRACE(local + ": " + ::testing::PrintToString(c.options));
    tool_.makeFolder(local);
    std::vector<std::string> options = c.options;
    options.push_back("--recurse=true");
    const RunResult run = mirror(options, local);
    const std::vector<std::string> found = checkFound(run, c.admitted);
    if (c.admitted.empty()) {
      EXPECT_EQ(run.output,
                expectedOutput(found, nullptr, "No files matched on remote server: /pub\r\ndownload failed: /pub"));
      EXPECT_EQ(lastLogRecord(tool_), (LogRecord{"Error", "download failed: /pub"}));
    } else {
      const std::string saved = std::to_string(c.admitted.size()) + " files saved to " + localPath(local);
      EXPECT_EQ(run.output, expectedOutput(found, downloading, saved));
      EXPECT_EQ(lastLogRecord(tool_), (LogRecord{"Info", saved}));
    }
    EXPECT_EQ(localTree(local), mirrorOf(c.admitted));
    EXPECT_TRUE(run.boxes.empty());
  }
}

}  // namespace
}  // namespace tooltest
