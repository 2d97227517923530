/*
 * Tests for the Win32 wrappers: environment expansion with UTF-8 on both sides, a zero-length
 * sleep, and system error texts compared with what FormatMessageW itself returns.
 */
#include <gtest/gtest.h>

#include "vetch/sys/win32/Windows.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

namespace {

using namespace vetch::sys::win32;

TEST(Wrapper, ExpandEnvironmentReplacesDefinedVariablesOnly) {
  SetEnvironmentVariableW(L"TOLLBROOK_TEST_VAR", L"w\u00e4rt");
  // The wide value comes back as UTF-8, with its ä as the bytes C3 A4.
  EXPECT_EQ(expandEnvironment("a%TOLLBROOK_TEST_VAR%b"), "aw\xC3\xA4rtb");
  EXPECT_EQ(expandEnvironment("%TOLLBROOK_UNDEFINED_VAR%"), "%TOLLBROOK_UNDEFINED_VAR%");
  EXPECT_EQ(expandEnvironment(""), "");
}

TEST(Wrapper, SleepOfZeroReturnsTrueAtOnce) {
  const DWORD start = GetTickCount();
  EXPECT_TRUE(sleepMs(0));
  EXPECT_LT(GetTickCount() - start, 100u);
}

// The system's own text in the user's default language, asked here without
// our wrapper: the same words, only the closing line break gone.
TEST(Wrapper, SystemMessageIsTheSystemsTextWithoutItsLineBreak) {
  for (const DWORD code : {ERROR_PATH_NOT_FOUND, ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED}) {
    wchar_t raw[512];
    const DWORD units = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), raw, 512, nullptr);
    // More than two units means there is text before the closing CR LF that the wrapper drops.
    ASSERT_GT(units, 2u) << code;
    const std::wstring_view system(raw, units);
    ASSERT_TRUE(system.ends_with(L"\r\n")) << code;
    const std::string text = systemMessage(code);
    EXPECT_EQ(text, vetch::text::fromUtf16(system.substr(0, units - 2))) << code;
    EXPECT_EQ(findSystemMessage(code), text) << code;
  }
  EXPECT_NE(systemMessage(ERROR_PATH_NOT_FOUND), systemMessage(ERROR_FILE_NOT_FOUND));
}

TEST(Wrapper, CodeWithoutSystemTextHasNoMessageOrNamesItsNumber) {
  EXPECT_EQ(findSystemMessage(0x12345), std::nullopt);
  // 0x12345 is 74565 in decimal, so a code with no system text is named in base ten.
  EXPECT_EQ(systemMessage(0x12345), "Error 74565");
}

}  // namespace
