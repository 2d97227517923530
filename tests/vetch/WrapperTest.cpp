#include <gtest/gtest.h>

#include "vetch/sys/win32/Windows.h"
#include "vetch/sys/win32/Wrapper.h"

namespace {

using namespace vetch::sys::win32;

TEST(Wrapper, ExpandEnvironmentReplacesDefinedVariablesOnly) {
  SetEnvironmentVariableW(L"TOLLBROOK_TEST_VAR", L"w\u00e4rt");
  EXPECT_EQ(expandEnvironment("a%TOLLBROOK_TEST_VAR%b"), "aw\xC3\xA4rtb");
  EXPECT_EQ(expandEnvironment("%TOLLBROOK_UNDEFINED_VAR%"), "%TOLLBROOK_UNDEFINED_VAR%");
  EXPECT_EQ(expandEnvironment(""), "");
}

TEST(Wrapper, SleepOfZeroReturnsTrueAtOnce) {
  const DWORD start = GetTickCount();
  EXPECT_TRUE(sleepMs(0));
  EXPECT_LT(GetTickCount() - start, 100u);
}

TEST(Wrapper, SystemMessageHasNoLineBreakAtTheEnd) {
  const std::string text = systemMessage(ERROR_PATH_NOT_FOUND);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.back(), '\r');
  EXPECT_NE(text, systemMessage(ERROR_FILE_NOT_FOUND));
}

TEST(Wrapper, CodeWithoutSystemTextHasNoMessageOrNamesItsNumber) {
  EXPECT_EQ(findSystemMessage(0x12345), std::nullopt);
  EXPECT_EQ(systemMessage(0x12345), "Error 74565");
  EXPECT_EQ(findSystemMessage(ERROR_PATH_NOT_FOUND), systemMessage(ERROR_PATH_NOT_FOUND));
}

}  // namespace
