/*
 * Tests expandPlaceholders, which replaces the exact words exeDir and exePath with the
 * executable's folder and full path.
 */
#include <gtest/gtest.h>

#include <string>

#include "vetch/sys/win32/SpecPath.h"
#include "zelk/Open.h"

namespace {

TEST(ExpandPlaceholders, ReplacesBothPlaceholdersExactlyAsWritten) {
  const std::string dir = vetch::sys::win32::executableDirectory();
  const std::string path = vetch::sys::win32::executablePath();
  ASSERT_EQ(dir.back(), '\\');
  // Matching is case-sensitive and needs the whole word: "exeexeDir" keeps its first "exe" and
  // expands the rest, and "exeDi" stays as written.
  const struct {
    std::string text;
    std::string expanded;
  } cases[] = {
      {"exeDirpage.html", dir + "page.html"},
      {"exePath", path},
      {"file:///exeDir|exePath?x", "file:///" + dir + "|" + path + "?x"},
      {"exeDirexeDir", dir + dir},
      {"exePath exePath", path + " " + path},
      {"exeexeDir", "exe" + dir},
      {"ExeDir exedir EXEPATH exepath exeDi", "ExeDir exedir EXEPATH exepath exeDi"},
      {"http://a.test/", "http://a.test/"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(zelk::expandPlaceholders(c.text), c.expanded) << c.text;
}

}  // namespace
