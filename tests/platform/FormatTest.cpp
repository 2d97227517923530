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
  EXPECT_EQ(format("{{}}", "v"), "{v}");
}

}  // namespace
