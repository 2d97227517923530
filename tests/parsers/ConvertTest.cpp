/*
 * Checks the platform::convert text converters against tables of input and expected result, where
 * an empty optional means the text is rejected. Signed and unsigned readers accept leading blanks
 * and signs, while toDigits64 accepts bare digits only. Each loop prints the text in brackets so
 * that stray blanks show in a failure message.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/convert/Convert.h"

namespace {

using platform::convert::toBool;
using platform::convert::toDigits64;
using platform::convert::toSigned64;
using platform::convert::toUnsigned32;

// Leading blanks and any run of signs are accepted and the sign nearest the digits decides, so
// "-+5" gives 5 and "--5" gives -5; trailing blanks are rejected and both ends of the int64 range
// are checked.
TEST(Convert, Signed64) {
  struct Case {
    std::string text;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {"0", 0},
      {"2121", 2121},
      {"  \t 21", 21},
      {"+21", 21},
      {"-5", -5},
      {" - 5", -5},
      {"-+5", 5},
      {"+-5", -5},
      {"--5", -5},
      {"-0", 0},
      {"007", 7},
      // Only blanks and signs, or nothing, give 0.
      {"", 0},
      {" ", 0},
      {"-", 0},
      {" +\t-", 0},
      {"21 ", std::nullopt},
      {"2 1", std::nullopt},
      {"5x", std::nullopt},
      {"0x10", std::nullopt},
      {"abc", std::nullopt},
      {"1.5", std::nullopt},
      {"\xEF\xBC\x95", std::nullopt},  // fullwidth digit five
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"18446744073709551616", std::nullopt},  // wraps to 0 in 64 bits
      {"99999999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toSigned64(c.text), c.expected) << "text: [" << c.text << "]";
  }
}

// A minus is accepted only before zero: "-0" gives 0 while "-1" and "-4294967295" are rejected
// rather than wrapped into range.
TEST(Convert, Unsigned32) {
  struct Case {
    std::string text;
    std::optional<std::uint32_t> expected;
  };
  const Case cases[] = {
      {"21", 21},
      {" +2121", 2121},
      {"-0", 0},
      {" ", 0},
      {"4294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {"-1", std::nullopt},
      {"-4294967295", std::nullopt},
      {"2121 ", std::nullopt},
      {"0x10", std::nullopt},
      {"18446744073709551637", std::nullopt},  // would wrap to 21
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toUnsigned32(c.text), c.expected) << "text: [" << c.text << "]";
  }
}

// Stricter than the two readers above: only decimal digits, at least one, so "", " 12", "+12" and
// "-0" are all rejected, while leading zeros are kept out of the value ("0012" gives 12).
TEST(Convert, Digits64) {
  struct Case {
    std::string text;
    std::optional<std::uint64_t> expected;
  };
  const Case cases[] = {
      {"0", 0},
      {"100", 100},
      {"0012", 12},
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
      {"18446744073709551616", std::nullopt},
      {"36893488147419103232", std::nullopt},
      {"", std::nullopt},
      {" 12", std::nullopt},
      {"12 ", std::nullopt},
      {"+12", std::nullopt},
      {"-0", std::nullopt},
      {"12a", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toDigits64(c.text), c.expected) << "text: [" << c.text << "]";
  }
}

// Only "true" and "false" in any case are accepted, and letters are lower-cased in place even when
// the text is rejected, so "Yes" comes back as "yes".
TEST(Convert, BoolLowerCasesInPlace) {
  struct Case {
    std::string text;
    std::optional<bool> expected;
    std::string afterwards;
  };
  const Case cases[] = {
      {"true", true, "true"},
      {"false", false, "false"},
      {"FALSE", false, "false"},
      {"TrUe", true, "true"},
      {"Yes", std::nullopt, "yes"},
      {"No", std::nullopt, "no"},
      {" true", std::nullopt, " true"},
      {"true ", std::nullopt, "true "},
      {"1", std::nullopt, "1"},
      {"", std::nullopt, ""},
      // Only A to Z change: the bytes of "\xC3\x84" (A with diaeresis) stay.
      {"TRUE\xC3\x84", std::nullopt, "true\xC3\x84"},
  };
  for (const Case& c : cases) {
    // A copy is needed because the case table is const and toBool changes the string it is given.
    std::string text = c.text;
    EXPECT_EQ(toBool(text), c.expected) << "text: [" << c.text << "]";
    EXPECT_EQ(text, c.afterwards) << "text: [" << c.text << "]";
  }
}

}  // namespace
