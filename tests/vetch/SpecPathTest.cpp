/*
 * Tests for the path helpers: directoryOf against a table of written paths, and
 * executableDirectory against executablePath and the file system of the running process.
 */
#include <gtest/gtest.h>

#include <string>

#include "vetch/sys/win32/SpecPath.h"
#include "vetch/sys/win32/Windows.h"
#include "vetch/text/Unicode.h"

namespace {

using vetch::sys::win32::directoryOf;

TEST(SpecPath, DirectoryOfPaths) {
  struct Case {
    const char* path;
    const char* folder;
  };
  // Forward slashes come back as backslashes, a drive with no separator keeps only "C:", a bare
  // name or empty text gives empty text, and UTF-8 bytes pass unchanged.
  const Case cases[] = {
      {"C:\\Tools\\app.exe", "C:\\Tools\\"},
      {"C:\\app.exe", "C:\\"},
      {"\\\\server\\share\\app.exe", "\\\\server\\share\\"},
      {"C:/Tools/bin/app.exe", "C:\\Tools\\bin\\"},
      {"C:\\Tools/app.exe", "C:\\Tools\\"},
      {"C:app.exe", "C:"},
      {"app.exe", ""},
      {"", ""},
      {"C:\\Werkzeug\xC3\xA4\\app.exe", "C:\\Werkzeug\xC3\xA4\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(directoryOf(c.path), c.folder) << c.path;
}

TEST(SpecPath, ExecutableDirectoryIsTheFolderOfThisProgram) {
  const std::string path = vetch::sys::win32::executablePath();
  const std::string folder = vetch::sys::win32::executableDirectory();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '\\');
  EXPECT_EQ(path.rfind(folder, 0), 0u) << path;
  // The folder really is the one that holds the running program.
  const std::wstring probe = vetch::text::toUtf16(path.substr(folder.size()));
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((vetch::text::toUtf16(folder) + probe).c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  FindClose(search);
}

}  // namespace
