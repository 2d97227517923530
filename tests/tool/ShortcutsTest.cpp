// The internet-shortcut files written beside the tool at the end of a run.

#include <gtest/gtest.h>

#include "tests/tool/ToolRuns.h"
#include "tollbrook/BuildSettings.h"

namespace {

using testsupport::ToolFolder;

// The expected shortcut content: the link with the build's query and "&shortcut" appended, CR LF
// between the lines, and no line end after the last.
std::string shortcut(const std::string& link) {
  return "[InternetShortcut]\r\nURL=" + link + "?" TOLLBROOK_SHORTCUT_QUERY "&shortcut\r\nShowCommand=3";
}

class Shortcuts : public ::testing::Test {
 protected:
  ToolFolder tool_{testsupport::tollbrookExePath()};
};

TEST_F(Shortcuts, MissingFilesAreWrittenOnAUsageRun) {
  tool_.run({});
  EXPECT_EQ(tool_.readFile("Home.url"), shortcut(TOLLBROOK_HOME_LINK));
  EXPECT_EQ(tool_.readFile("Howto.url"), shortcut(TOLLBROOK_HOWTO_LINK));
  EXPECT_EQ(tool_.readFile("Mirefield.url"), shortcut(TOLLBROOK_SIBLING_LINK));
}

// A file or folder already named like a shortcut is left as it is. readFile gives nothing for the
// folder Howto.url. Only the missing Mirefield.url is written, even on a run given just a host.
TEST_F(Shortcuts, PresentFilesAndFoldersAreNeverTouched) {
  tool_.writeFile("Home.url", "old");
  tool_.makeFolder("Howto.url");
  tool_.run({"--host=h"});
  EXPECT_EQ(tool_.readFile("Home.url"), "old");
  EXPECT_EQ(tool_.readFile("Howto.url"), std::nullopt);
  EXPECT_EQ(tool_.readFile("Mirefield.url"), shortcut(TOLLBROOK_SIBLING_LINK));
}

}  // namespace
