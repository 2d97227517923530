/*
 * Checks TempFolder: byte-exact file writes and reads, listing of top-level names, subfolders,
 * names Win32 would normally rewrite, and removal of everything, read-only files included, when
 * the object is destroyed. attributesOf reports INVALID_FILE_ATTRIBUTES for a path that does not
 * exist, which is how removal is detected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "tests/support/TempFolder.h"
#include "vetch/sys/win32/Windows.h"
#include "vetch/text/Unicode.h"

namespace {

using namespace std::string_literals;
using testsupport::TempFolder;
using vetch::text::toUtf16;

DWORD attributesOf(const std::string& path) { return GetFileAttributesW(toUtf16(path).c_str()); }

TEST(TempFolder, FilesGoInAndOutExactlyAndEverythingIsRemovedAtTheEnd) {
  // Held by unique_ptr so it can be destroyed mid-test with reset and its folder then probed.
  auto folder = std::make_unique<TempFolder>("t-\xC3\xA4-");
  const std::string path = folder->path();
  ASSERT_EQ(path.back(), '\\');
  EXPECT_NE(path.find("t-\xC3\xA4-"), std::string::npos);
  EXPECT_EQ(folder->names(), std::vector<std::string>{});

  // The s suffix keeps the NUL and the bytes after it in the string; any text-mode translation of
  // CR, LF or 0x1A would change the read-back.
  const std::string bytes = "a\r\nb\n\0\x1A\xFF"s;
  folder->writeFile("\xE2\x82\xAC.bin", bytes);
  folder->makeFolder("sub");
  folder->writeFile("sub\\inner.txt", "x");
  // A read-only file inside a subfolder must not stop the final removal.
  SetFileAttributesW(toUtf16(path + "sub\\inner.txt").c_str(), FILE_ATTRIBUTE_READONLY);

  EXPECT_EQ(folder->readFile("\xE2\x82\xAC.bin"), bytes);
  EXPECT_EQ(folder->readFile("sub\\inner.txt"), "x");
  EXPECT_EQ(folder->readFile("missing.txt"), std::nullopt);
  // Only top-level names are listed, in byte order: 's' (0x73) comes before the lead byte 0xE2.
  EXPECT_EQ(folder->names(), (std::vector<std::string>{"sub", "\xE2\x82\xAC.bin"}));
  EXPECT_NE(TempFolder("t-\xC3\xA4-").path(), path) << "every folder is new";

  folder.reset();
  EXPECT_EQ(attributesOf(path), INVALID_FILE_ATTRIBUTES);
}

TEST(TempFolder, NamesThatWin32WouldAlterAreTakenExactly) {
  auto folder = std::make_unique<TempFolder>("t-");
  const std::string path = folder->path();
  // Device names, a trailing blank and a trailing dot would be altered by normal Win32 path
  // handling; "trail." and "trail" must stay two separate files.
  const std::vector<std::string> files = {"CON", "blank ", "nul.txt", "trail.", "trail"};
  for (const std::string& name : files) folder->writeFile(name, "in " + name);
  folder->makeFolder("AUX");
  folder->writeFile("AUX\\inner.", "x");
  for (const std::string& name : files) EXPECT_EQ(folder->readFile(name), "in " + name);
  EXPECT_EQ(folder->readFile("AUX\\inner."), "x");
  EXPECT_EQ(folder->names(), (std::vector<std::string>{"AUX", "CON", "blank ", "nul.txt", "trail", "trail."}));
  folder.reset();
  EXPECT_EQ(attributesOf(path), INVALID_FILE_ATTRIBUTES);
}

TEST(TempFolder, UnixPathIsWhereDriveZSeesTheSameFolder) {
  const TempFolder folder("t-\xC3\xA4-");
  folder.writeFile("marker", "");
  const std::string onLinux = testsupport::unixPath(folder.path());
  ASSERT_EQ(onLinux.front(), '/');
  ASSERT_NE(onLinux.back(), '/');
  // Prefixing Z: and turning every '/' into '\' must reach the same marker file through the other
  // drive.
  std::string throughZ = "Z:" + onLinux + "/marker";
  std::replace(throughZ.begin(), throughZ.end(), '/', '\\');
  EXPECT_NE(attributesOf(throughZ), INVALID_FILE_ATTRIBUTES) << throughZ;
}

}  // namespace
