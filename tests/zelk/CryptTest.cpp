/*
 * Tests for unscramble and the compile-time scramble: known bytes, keys that wrap to zero, undoing
 * by applying it twice, and agreement between the two forms.
 */
#include <gtest/gtest.h>

#include <string>

#include "zelk/Crypt.h"

namespace {

TEST(Unscramble, KnownBytes) {
  struct Case {
    std::string stored;
    std::string plain;
  };
  // Each byte is combined with its key by exclusive or: 'a' 0x61 with 4 gives 0x65, and 'c' 0x63
  // with 6 also gives 0x65.
  const Case cases[] = {
      {"", ""},
      // n = 3: keys 4, 5, 6.
      {"abc", "\x65\x67\x65"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zelk::unscramble(c.stored), c.plain) << "stored: " << c.stored;
  }
}

TEST(Unscramble, ByteWithKeyZeroPassesUnchanged) {
  // For n = 255 the first key is 256 mod 256 = 0; for n = 256 the last one is.
  const std::string text255(255, 'q');
  EXPECT_EQ(zelk::unscramble(text255)[0], 'q');
  EXPECT_NE(zelk::unscramble(text255)[1], 'q');
  const std::string text256(256, 'q');
  EXPECT_EQ(zelk::unscramble(text256).back(), 'q');
  EXPECT_NE(zelk::unscramble(text256)[254], 'q');
}

TEST(Unscramble, TwiceGivesBackTheInputAndLengthChangesTheForm) {
  const std::string plain = "usage: tollbrook --host=h \xC3\xA4\r\n";
  EXPECT_EQ(zelk::unscramble(zelk::unscramble(plain)), plain);
  EXPECT_EQ(zelk::unscramble(plain).size(), plain.size());
  const std::string shorter = plain.substr(0, plain.size() - 2);
  // The keys start from the length, so the same prefix scrambles differently once two bytes are
  // dropped.
  EXPECT_NE(zelk::unscramble(plain).substr(0, shorter.size()), zelk::unscramble(shorter));
}

TEST(Scramble, CompileTimeFormMatchesTheRuntimeRoutine) {
  constexpr auto stored = zelk::scramble("Home page link");
  static_assert(stored.bytes.size() == 14);
  EXPECT_EQ(zelk::unscramble(stored.view()), "Home page link");
  // The constexpr result's view holds the scrambled bytes, the same bytes that unscramble gives
  // for the plain text at run time.
  EXPECT_EQ(std::string(stored.view()), zelk::unscramble("Home page link"));
}

}  // namespace
