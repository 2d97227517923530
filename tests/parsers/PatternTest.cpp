/*
 * Checks matchesPattern, which takes the name first and the pattern second, for '*', '?' and
 * bracket sets. ASCII letters compare without regard to case while other bytes must be equal, and
 * '*' also spans '/'. The second test puts a bound on time for patterns with many stars against a
 * long name.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/match/Pattern.h"

namespace {

using platform::match::matchesPattern;

// "[]x" failing on "]x" shows that a "]" directly after "[" closes an empty set; inside a set '-',
// '*' and '?' are plain characters, and "[!]" takes any single character.
TEST(Pattern, Matches) {
  struct Case {
    std::string pattern;
    std::string name;
    bool expected;
  };
  const Case cases[] = {
      {"*.txt", "a.txt", true},
      {"*.txt", "A.TXT", true},
      {"*.txt", "sub/deeper/b.txt", true},
      {"*.txt", "a.txt.bak", false},
      {"*.txt", ".txt", true},  // an inner "*" may span nothing
      {"a.txt", "a.txt", true},
      {"a.txt", "sub/a.txt", false},
      {"sub/*", "sub/x/y.bin", true},
      {"sub/*", "sub", false},
      {"*\\*", "a\\b", true},
      // "*" last matches whatever is left; elsewhere it must leave one character.
      {"a*", "a", true},
      {"a**", "a", false},
      {"a**", "ab", true},
      {"*", "", true},
      {"*", "anything/at all", true},
      {"**", "", false},
      {"**", "x", true},
      {"*b", "b", true},
      {"*a*", "a", true},
      {"*a*", "b", false},
      {"*a*", "ba", true},
      {"a*b", "ab", true},
      {"a*b", "axxb", true},
      {"a*b", "axxbc", false},
      {"a*b*c", "abbbc", true},
      {"?", "x", true},
      {"?", "", false},
      {"?", "xy", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      // Sets: single members, no ranges, case-insensitive letters.
      {"[ab]*.log", "a1.log", true},
      {"[ab]*.log", "B2.log", true},
      {"[ab]*.log", "c1.log", false},
      {"[!ab]*.log", "c1.log", true},
      {"[!ab]*.log", "a1.log", false},
      {"[!ab]*.log", "A1.log", false},
      {"[a-c].txt", "-.txt", true},
      {"[a-c].txt", "b.txt", false},
      {"[a-c].txt", "c.txt", true},
      {"[]", "a", false},
      {"[]x", "]x", false},
      {"[!]", "a", true},
      {"[!]", "", false},
      {"[*]", "*", true},
      {"[*]", "a", false},
      {"[?]", "x", false},
      {"[ab]", "", false},
      // A set without "]" runs to the end of the pattern.
      {"x[ab", "xa", true},
      {"x[ab", "xb", true},
      {"x[ab", "x[ab", false},
      {"x[!ab", "xc", true},
      {"[", "a", false},
      {"[!", "a", true},
      {"x[*", "x*", true},
      {"x[*", "xyz", false},
      // Empty pattern matches only the empty name.
      {"", "", true},
      {"", "a", false},
      {"abc", "ab", false},
      // Non-ASCII bytes compare exactly: A and a with diaeresis differ.
      {"\xC3\xA4.txt", "\xC3\xA4.txt", true},
      {"\xC3\xA4.txt", "\xC3\x84.txt", false},
      {"?\xA4.txt", "\xC3\xA4.txt", true},  // "?" takes one byte
      {"[\xC3]*", "\xC3\xA4", true},
  };
  for (const Case& c : cases) {
    // The arguments go name first, pattern second, the reverse of the table's column order.
    EXPECT_EQ(matchesPattern(c.name, c.pattern), c.expected) << "pattern: [" << c.pattern << "] name: [" << c.name << "]";
  }
}

// Ten thousand 'a' without a final 'b' give a matcher that tries every split of the name among the
// stars a very large number of paths to try; all three calls together must finish within one
// second.
TEST(Pattern, ManyStarsAgainstALongNameFinishQuickly) {
  const std::string pattern = "*a*a*a*a*a*a*a*b";
  const std::string noB(10000, 'a');
  const std::string endsInB = noB + "b";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(matchesPattern(noB, pattern));
  EXPECT_TRUE(matchesPattern(endsInB, pattern));
  // Pairs of '*' and '?' followed by a one-member set test the same bound when every position
  // needs at least one character.
  EXPECT_FALSE(matchesPattern(noB, "*?*?*?*?*?*?*?*?*?*?[b]"));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed, std::chrono::seconds(1));
}

}  // namespace
