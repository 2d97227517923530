/*
 * Checks format, which fills each {} with the next value from left to right, and formatShown,
 * which does the same but escapes control characters in the values while keeping the pattern's own
 * line ends.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/format/Format.h"

namespace {

using platform::format::format;

TEST(Format, FillsPlaceholdersInOrder) {
  EXPECT_EQ(format("{} files saved to {}", 3u, "C:\\dl\\"), "3 files saved to C:\\dl\\");
  EXPECT_EQ(format("port: '{}' ", -1), "port: '-1' ");
  EXPECT_EQ(format("passive: '{}'", false), "passive: 'false'");
  EXPECT_EQ(format("{}", std::uint32_t(4294967295u)), "4294967295");
  EXPECT_EQ(format("{}", INT64_MAX), "9223372036854775807");
}

TEST(Format, ValuesAreNotScannedAgainAndSurplusPlaceholdersStay) {
  EXPECT_EQ(format("a {} b {}", std::string("{}"), "x"), "a {} b x");
  EXPECT_EQ(format("{} and {}", "one"), "one and {}");
  EXPECT_EQ(format("none", "dropped"), "none");
  // The inner {} is the placeholder and the outer braces stay as plain text, so doubled braces are
  // not an escape.
  EXPECT_EQ(format("{{}}", "v"), "{v}");
}

// The pattern is the program's own text; the values may come from outside.
TEST(Format, ShownFormEscapesTheValuesOnly) {
  EXPECT_EQ(platform::format::formatShown("a {}\r\nb {}\n", "x\r\ny", std::string("\x1B[2J\xE2\x80\xAE")),
            "a x\\x0D\\x0Ay\r\nb \\x1B[2J\\u{202E}\n");
  EXPECT_EQ(platform::format::formatShown("{} of {}", 3, "{}"), "3 of {}");
}

}  // namespace
