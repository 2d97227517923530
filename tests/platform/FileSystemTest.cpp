/*
 * Tests the file-system helpers against a real folder made for each test under the temporary path,
 * named with non-ASCII UTF-8 bytes and the process ID. Files are written and read back byte for
 * byte, and folders are told apart from files. FolderFiles answers size lookups by name without
 * regard to case, and a failing folder creation reports both the path and the system's text. SetUp
 * makes the root before each test, and TearDown removes whatever the tests may have left in it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/fs/FileSystem.h"
#include "platform/fs/FolderFiles.h"
#include "vetch/core/Exception.h"
#include "vetch/sys/win32/Windows.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

namespace {

namespace fs = platform::fs;

class FileSystemFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process ID keeps concurrent test runs apart, and the non-ASCII part makes each path here
    // go through the UTF-8 to UTF-16 conversion.
    root_ = vetch::text::fromUtf16z(temp) + "fstest-\xC3\xA4-" + std::to_string(GetCurrentProcessId());
    fs::createFolder(root_);
  }
  void TearDown() override {
    // Each name is tried both as a file and as a folder, since one of the two calls just fails on
    // the other kind. inner comes before sub because a folder must be empty before it can be
    // removed.
    for (const char* name : {"\\f\xE2\x82\xAC.bin", "\\sub\\inner", "\\sub", "\\\xC3\xA4rger.TXT", "\\empty"}) {
      const std::wstring path = vetch::text::toUtf16(root_ + name);
      DeleteFileW(path.c_str());
      RemoveDirectoryW(path.c_str());
    }
    RemoveDirectoryW(vetch::text::toUtf16(root_).c_str());
  }
  std::string root_;
};

TEST_F(FileSystemFolder, WriteReadSizeAndKinds) {
  const std::string file = root_ + "\\f\xE2\x82\xAC.bin";
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(fs::readAll(file), std::nullopt);
  EXPECT_EQ(fs::FolderFiles(root_).sizeOf("f\xE2\x82\xAC.bin"), std::nullopt);

  // Five bytes holding a NUL, a CR and an LF. The length is given so the NUL does not end the
  // string, and reading back equal bytes shows that no line ends were translated.
  const std::string bytes("a\0\r\nb", 5);
  fs::writeFile(file, bytes);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(fs::isFolder(file));
  EXPECT_EQ(fs::readAll(file), bytes);
  EXPECT_EQ(fs::FolderFiles(root_).sizeOf("f\xE2\x82\xAC.bin"), 5u);

  fs::writeFile(file, "x");
  EXPECT_EQ(fs::readAll(file), "x") << "writing replaces the old content";

  EXPECT_TRUE(fs::exists(root_));
  EXPECT_TRUE(fs::isFolder(root_));
  EXPECT_EQ(fs::readAll(root_), std::nullopt);
}

// One read of the folder answers for every name in it, as a lookup of each
// name would.
TEST_F(FileSystemFolder, FolderFilesGivesTheSizesOfTheFilesInTheFolder) {
  fs::writeFile(root_ + "\\f\xE2\x82\xAC.bin", "12345");
  fs::writeFile(root_ + "\\\xC3\xA4rger.TXT", "");
  fs::createFolder(root_ + "\\sub");
  fs::writeFile(root_ + "\\sub\\inner", "deeper");
  fs::FolderFiles files(root_);
  struct Case {
    const char* name;
    std::optional<std::uint64_t> size;
  };
  const Case cases[] = {
      {"f\xE2\x82\xAC.bin", 5},
      {"F\xE2\x82\xAC.BIN", 5},
      {"\xC3\xA4rger.txt", 0},
      {"\xC3\x84RGER.TXT", 0},
      // A folder is no file, and what lies below it is not in the folder.
      {"sub", std::nullopt},
      {"inner", std::nullopt},
      {"missing", std::nullopt},
      {"f\xE2\x82\xAC.bi", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(files.sizeOf(c.name), c.size) << c.name;

  // set changes only the listing held in memory. The second call matches the existing entry
  // despite its different case and replaces size 5 with 9.
  files.set("NEW.txt", 7);
  files.set("F\xE2\x82\xAC.bin", 9);
  EXPECT_EQ(files.sizeOf("new.TXT"), 7u);
  EXPECT_EQ(files.sizeOf("f\xE2\x82\xAC.bin"), 9u);

  // Nothing to read gives a folder that holds nothing.
  for (const std::string& folder : {root_ + "\\missing", root_ + "\\f\xE2\x82\xAC.bin", root_ + "\\empty"}) {
    if (folder.ends_with("empty")) fs::createFolder(folder);
    EXPECT_EQ(fs::FolderFiles(folder).sizeOf("inner"), std::nullopt) << folder;
  }
  EXPECT_EQ(fs::FolderFiles(root_ + "\\sub").sizeOf("INNER"), 6u);
}

TEST_F(FileSystemFolder, CreateFolderFailureNamesPathAndSystemText) {
  fs::createFolder(root_ + "\\sub");
  EXPECT_TRUE(fs::isFolder(root_ + "\\sub"));
  const std::string missingParent = root_ + "\\none\\inner";
  try {
    fs::createFolder(missingParent);
    FAIL() << "no failure";
  } catch (const vetch::core::Win32Exception& failure) {
    EXPECT_EQ(failure.message(), missingParent + ": " + vetch::sys::win32::systemMessage(ERROR_PATH_NOT_FOUND));
  }
}

}  // namespace
