// PCRE as the oracle: each row's expected offsets are PCRE's own answers,
// obtained by running the row through pcretest built from the same source
// as the library (tools/pcretest). Groups were shown with /=++ (every group,
// and the rest of the subject after it, from which the offsets follow);
// DFA rows with \D and /+. A window that ends early was given to pcretest
// as the subject cut at that end, which is what PCRE is given here too; a
// start offset as \>n.

#include <gtest/gtest.h>
#include <pcre.h>

#include "tests/vetch/RegExpTesting.h"
#include "vetch/text/pcre/RegExp.h"

namespace {

using regexptest::Spans;
using vetch::text::pcre::RegExp;

// One row of the oracle table; the expected offsets are compared pair for pair with what spans
// builds from this library's answer.
struct OracleCase {
  const char* pattern;
  // PCRE compile flags, passed to the RegExp constructor.
  int options;
  std::string_view subject;
  // The search start. Lookbehinds and \B still read the bytes before it, as the (?<=a)b and \Bb
  // rows with start 1 show, but ^ does not match there.
  int start;
  // -1 searches to the subject's end; any other value ends the window there. So b$ on "abc" with
  // end 2 matches b at 1..2, because $ treats the window's end as the subject's end.
  int end;
  // A nonzero value is passed to dfaMatch as the maximum number of alternatives.
  int dfaMaximum;  // 0: the backtracking matcher
  Spans expected;  // every group, or every DFA alternative; empty: no match
  const char* howObtained;
};

// Offsets are byte offsets even under PCRE_UTF8, so . on the two-byte subject spans 0..2. DFA rows
// list alternatives longest first, as tangerine 7..16, tang 7..11 and tan 7..10. Unset groups
// appear as -1, -1, the pair PCRE reports for them.
const OracleCase kCases[] = {
    {"(a)|(b)", 0, "xb", 0, -1, 0, {{1, 2}, {-1, -1}, {1, 2}},
     "pcretest /(a)|(b)/=++ xb: 0: b 1: <unset> 2: b"},
    {"(\\d+)-(\\d+)", 0, "tel 555-1234 x", 0, -1, 0, {{4, 12}, {4, 7}, {8, 12}},
     "pcretest /(\\d+)-(\\d+)/=++ tel 555-1234 x: 0: 555-1234 1: 555 2: 1234"},
    {"(?P<year>\\d{4})-(?P<month>\\d\\d)", 0, "on 2024-05-17", 0, -1, 0, {{3, 10}, {3, 7}, {8, 10}},
     "pcretest /(?P<year>\\d{4})-(?P<month>\\d\\d)/=++ on 2024-05-17: 0: 2024-05 1: 2024 2: 05"},
    {"(?<=\\$)\\d+", 0, "cost $42", 0, -1, 0, {{6, 8}},
     "pcretest /(?<=\\$)\\d+/=++ cost $42: 0: 42"},
    {"(?<=a)b", 0, "ab", 1, -1, 0, {{1, 2}},
     "pcretest /(?<=a)b/=++ ab\\>1: 0: b"},
    {"(?<!a)b", 0, "abcb", 0, -1, 0, {{3, 4}},
     "pcretest /(?<!a)b/=++ abcb: 0: b"},
    {"^abc", 0, "xabc", 0, -1, 0, {},
     "pcretest /^abc/=++ xabc: No match"},
    {"^b", 0, "ab", 1, -1, 0, {},
     "pcretest /^b/=++ ab\\>1: No match"},
    {"^b", PCRE_MULTILINE, "a\nb", 0, -1, 0, {{2, 3}},
     "pcretest /^b/m=++ a\\nb: 0: b"},
    {"c$", 0, "abc\n", 0, -1, 0, {{2, 3}},
     "pcretest /c$/=++ abc\\n: 0: c"},
    {"b$", 0, "abc", 0, 2, 0, {{1, 2}},
     "pcretest /b$/=++ ab: 0: b"},
    {"\\bfoo\\b", 0, "xfoo foo", 1, -1, 0, {{5, 8}},
     "pcretest /\\bfoo\\b/=++ xfoo foo\\>1: 0: foo"},
    {"\\Bb", 0, "ab", 1, -1, 0, {{1, 2}},
     "pcretest /\\Bb/=++ ab\\>1: 0: b"},
    {"\\Ga", 0, "bab", 1, -1, 0, {{1, 2}},
     "pcretest /\\Ga/=++ bab\\>1: 0: a"},
    {"b\\z", 0, "abc", 0, 2, 0, {{1, 2}},
     "pcretest /b\\z/=++ ab: 0: b"},
    {"abc", 0, "abcabc", 1, 5, 0, {},
     "pcretest /abc/=++ abcab\\>1: No match"},
    {"(a|ab)(c|bcd)(d*)", 0, "abcd", 0, -1, 0, {{0, 4}, {0, 1}, {1, 4}, {4, 4}},
     "pcretest /(a|ab)(c|bcd)(d*)/=++ abcd: 0: abcd 1: a 2: bcd 3:"},
    {"(x)?(y)?z", 0, "z", 0, -1, 0, {{0, 1}, {-1, -1}, {-1, -1}},
     "pcretest /(x)?(y)?z/=++ z: 0: z 1: <unset> 2: <unset>"},
    {"(?:(a)|b)+", 0, "ab", 0, -1, 0, {{0, 2}, {0, 1}},
     "pcretest /(?:(a)|b)+/=++ ab: 0: ab 1: a"},
    {"(a*)*b", 0, "aab", 0, -1, 0, {{0, 3}, {2, 2}},
     "pcretest /(a*)*b/=++ aab: 0: aab 1:"},
    {"(?|(a)|(b))", 0, "b", 0, -1, 0, {{0, 1}, {0, 1}},
     "pcretest /(?|(a)|(b))/=++ b: 0: b 1: b"},
    {"(?<n>a)(?<m>b)?c", 0, "ac", 0, -1, 0, {{0, 2}, {0, 1}, {-1, -1}},
     "pcretest /(?<n>a)(?<m>b)?c/=++ ac: 0: ac 1: a 2: <unset>"},
    {"(\\w+)\\s+\\1", 0, "say hello hello world", 0, -1, 0, {{4, 15}, {4, 9}},
     "pcretest /(\\w+)\\s+\\1/=++ say hello hello world: 0: hello hello 1: hello"},
    {"(?=(\\d+))\\d", 0, "ab123", 0, -1, 0, {{2, 3}, {2, 5}},
     "pcretest /(?=(\\d+))\\d/=++ ab123: 0: 1 1: 123"},
    {"a+?", 0, "aaa", 0, -1, 0, {{0, 1}},
     "pcretest /a+?/=++ aaa: 0: a"},
    {"a{2,3}", 0, "aaaa", 2, -1, 0, {{2, 4}},
     "pcretest /a{2,3}/=++ aaaa\\>2: 0: aa"},
    {"x*", 0, "ab", 0, -1, 0, {{0, 0}},
     "pcretest /x*/=++ ab: 0:"},
    {"a.c", 0, "a\nc", 0, -1, 0, {},
     "pcretest /a.c/=++ a\\nc: No match"},
    {"a.c", PCRE_DOTALL, "a\nc", 0, -1, 0, {{0, 3}},
     "pcretest /a.c/s=++ a\\nc: 0: a\\x0ac"},
    {"abc", PCRE_CASELESS, "xABC", 0, -1, 0, {{1, 4}},
     "pcretest /abc/i=++ xABC: 0: ABC"},
    {".", PCRE_UTF8, "\xC3\xA9", 0, -1, 0, {{0, 2}},
     "pcretest /./8=++ \\x{e9}: 0: \\x{e9}"},
    {"(\xC3\xA9+)(x)", PCRE_UTF8, "a\xC3\xA9\xC3\xA9x", 0, -1, 0, {{1, 6}, {1, 5}, {5, 6}},
     "pcretest /(\xC3\xA9+)(x)/8=++ a\\x{e9}\\x{e9}x: 0: \\x{e9}\\x{e9}x 1: \\x{e9}\\x{e9} 2: x"},
    {"\\x{263A}", PCRE_UTF8, "a\xE2\x98\xBA" "b", 0, -1, 0, {{1, 4}},
     "pcretest /\\x{263A}/8=++ a\\x{263a}b: 0: \\x{263a}"},
    {"[^a]", PCRE_UTF8, "a\xE2\x82\xAC", 0, -1, 0, {{1, 4}},
     "pcretest /[^a]/8=++ a\\x{20ac}: 0: \\x{20ac}"},
    {"(?<=\xC3\xA9)x", PCRE_UTF8, "\xC3\xA9x", 0, -1, 0, {{2, 3}},
     "pcretest /(?<=\xC3\xA9)x/8=++ \\x{e9}x: 0: x"},
    {"\\w+", PCRE_UTF8, "\xC3\xA9t\xC3\xA9", 0, -1, 0, {{2, 3}},
     "pcretest /\\w+/8=++ \\x{e9}t\\x{e9}: 0: t"},
    {"(?<=\\d{3})x", 0, "12x345x", 0, -1, 0, {{6, 7}},
     "pcretest /(?<=\\d{3})x/=++ 12x345x: 0: x"},
    {"(tang|tangerine|tan)", 0, "yellow tangerine", 0, -1, 3, {{7, 16}, {7, 11}, {7, 10}},
     "pcretest /(tang|tangerine|tan)/+ yellow tangerine\\D: 0: tangerine 1: tang 2: tan"},
    {"a|ab", 0, "abab", 0, -1, 2, {{0, 2}, {0, 1}},
     "pcretest /a|ab/+ abab\\D: 0: ab 1: a"},
    {"\\d+", 0, "ab123", 0, -1, 5, {{2, 5}},
     "pcretest /\\d+/+ ab123\\D: 0: 123"},
    {"(?<=a)b+", 0, "abbb", 1, -1, 5, {{1, 4}},
     "pcretest /(?<=a)b+/+ abbb\\>1\\D: 0: bbb"},
    {"\xC3\xA9+", PCRE_UTF8, "x\xC3\xA9\xC3\xA9", 0, -1, 5, {{1, 5}},
     "pcretest /\xC3\xA9+/8+ x\\x{e9}\\x{e9}\\D: 0: \\x{e9}\\x{e9}"},
    {"a+", 0, "aaaa", 0, 2, 5, {{0, 2}},
     "pcretest /a+/+ aa\\D: 0: aa"},
    {"^a+", 0, "baa", 1, -1, 5, {},
     "pcretest /^a+/+ baa\\>1\\D: No match"},
};

// Rows with dfaMaximum 0 go to match; the others go to dfaMatch with that maximum, options 0 and
// false as the last argument. Both answers pass through spans, so no match becomes an empty vector
// either way.
TEST(RegExpOracle, AgreesWithPcretest) {
  for (const OracleCase& c : kCases) {
    // Each row compiles its own expression, so options never carry over from one row to the next.
    const RegExp regexp(c.pattern, c.options);
    const Spans actual = c.dfaMaximum == 0
                             ? regexptest::spans(regexp.match(c.subject, c.start, c.end, 0))
                             : regexptest::spans(regexp.dfaMatch(c.subject, c.dfaMaximum, c.start, c.end, 0, false));
    // On failure the row's pcretest line is printed, so the message names the row and PCRE's
    // answer for it.
    EXPECT_EQ(actual, c.expected) << c.howObtained;
  }
}

}  // namespace
