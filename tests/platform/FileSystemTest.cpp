#include <gtest/gtest.h>

#include <string>

#include "platform/fs/FileSystem.h"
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
    root_ = vetch::text::fromUtf16z(temp) + "fstest-\xC3\xA4-" + std::to_string(GetCurrentProcessId());
    fs::createFolder(root_);
  }
  void TearDown() override {
    for (const char* name : {"\\f\xE2\x82\xAC.bin", "\\sub\\inner", "\\sub"}) {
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
  EXPECT_EQ(fs::fileSize(file), std::nullopt);

  const std::string bytes("a\0\r\nb", 5);
  fs::writeFile(file, bytes);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(fs::isFolder(file));
  EXPECT_EQ(fs::readAll(file), bytes);
  EXPECT_EQ(fs::fileSize(file), 5u);

  fs::writeFile(file, "x");
  EXPECT_EQ(fs::readAll(file), "x") << "writing replaces the old content";

  EXPECT_TRUE(fs::exists(root_));
  EXPECT_TRUE(fs::isFolder(root_));
  EXPECT_EQ(fs::fileSize(root_), std::nullopt);
  EXPECT_EQ(fs::readAll(root_), std::nullopt);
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
