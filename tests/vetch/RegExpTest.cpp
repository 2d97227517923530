// Compiling, studying and searching with RegExp: windows, errors, the
// arguments refused before PCRE sees them, and the DFA matcher.

#include <gtest/gtest.h>
#include <pcre.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "tests/vetch/RegExpTesting.h"
#include "vetch/text/pcre/RegExp.h"

namespace {

using namespace std::string_view_literals;
using regexptest::compile;
using regexptest::execute;
using regexptest::nothing;
using regexptest::reg;
using regexptest::Spans;
using regexptest::spans;
using regexptest::Thrown;
using regexptest::thrownBy;
using vetch::text::pcre::RegExp;

TEST(RegExpCompile, AnswersPcresErrorOrTheGroupCount) {
  struct Case {
    std::string_view pattern;
    int options;
    Thrown thrown;
    int groupCount;
  };
  const Case cases[] = {
      {"abc", 0, nothing(), 0},
      {"(a)(?:b)(?<name>c)", 0, nothing(), 2},
      {"(a", 0, compile("missing )", 14, 2), 0},
      {"ab)", 0, compile("unmatched parentheses", 22, 2), 0},
      {"a{2,1}", 0, compile("numbers out of order in {} quantifier", 4, 5), 0},
      // Not UTF-8, compiled as UTF-8: PCRE's check names the offset of the bad byte.
      {"a\xC3(", PCRE_UTF8, compile("invalid UTF-8 string", 44, 1), 0},
      // A compile option that PCRE does not know.
      {"a", 0x40000000, compile("unknown option bit(s) set", 17, 0), 0},
  };
  for (const Case& c : cases) {
    RegExp regexp;
    EXPECT_EQ(thrownBy([&] { regexp.compile(c.pattern, c.options); }), c.thrown) << c.pattern;
    EXPECT_EQ(regexp.groupCount(), c.groupCount) << c.pattern;
    EXPECT_EQ(regexp.pattern(), c.thrown == nothing() ? std::string(c.pattern) : "") << c.pattern;
    EXPECT_EQ(regexp.options(), 0) << c.pattern;
  }
}

TEST(RegExpCompile, SucceedsOnceAndAgainAfterAFailure) {
  RegExp regexp;
  EXPECT_EQ(thrownBy([&] { regexp.compile("(a", 0); }), compile("missing )", 14, 2));
  regexp.compile("(b)", 0);
  EXPECT_EQ(regexp.groupCount(), 1);
  EXPECT_EQ(thrownBy([&] { regexp.compile("(c)(d)", 0); }), reg("Can compile only once"));
  EXPECT_EQ(regexp.pattern(), "(b)");
  EXPECT_EQ(regexp.groupCount(), 1);
  EXPECT_EQ(spans(regexp.match("abc", 0, -1, 0)), (Spans{{1, 2}, {1, 2}}));
  EXPECT_EQ(thrownBy([] { RegExp("[", 0); }), compile("missing terminating ] for character class", 6, 1));
}

TEST(RegExpCompile, EndsThePatternAtANulButKeepsTheWholeText) {
  const std::string pattern("a\0b", 3);
  const RegExp regexp(pattern, 0);
  EXPECT_EQ(regexp.pattern(), pattern);
  EXPECT_EQ(spans(regexp.match("xa", 0, -1, 0)), (Spans{{1, 2}}));
}

TEST(RegExpCompile, CopiesShareOneExpression) {
  RegExp first;
  const RegExp second = first;
  first.compile("(x)", 0);
  EXPECT_EQ(second.groupCount(), 1);
  EXPECT_EQ(spans(second.match("ax", 0, -1, 0)), (Spans{{1, 2}, {1, 2}}));
}

TEST(RegExpStudy, KeepsResultsAndReportsPcresErrorOnAnUncompiledExpression) {
  RegExp studied("(?<word>\\w+)@(\\w+)", 0);
  studied.study();
  studied.study();  // replaces the data
  EXPECT_EQ(spans(studied.match("mail me@host now", 0, -1, 0)), (Spans{{5, 12}, {5, 7}, {8, 12}}));
  EXPECT_EQ(studied.groupIndex("word"), 1);

  RegExp uncompiled;
  EXPECT_EQ(thrownBy([&] { uncompiled.study(); }),
            compile("argument is not a compiled regular expression", -1, -1));
}

TEST(RegExpGroupIndex, NumbersNamesAndPassesPcresCodeOn) {
  const RegExp regexp("(?<year>\\d{4})-(?P<month>\\d\\d)", 0);
  EXPECT_EQ(regexp.groupIndex("year"), 1);
  EXPECT_EQ(regexp.groupIndex("month"), 2);
  EXPECT_EQ(regexp.groupIndex("day"), -7);
  EXPECT_EQ(regexp.groupIndex(""), -7);
  EXPECT_EQ(RegExp("abc", 0).groupIndex("year"), -7);
  EXPECT_LT(RegExp().groupIndex("year"), 0);
}

TEST(RegExpSearch, AnUncompiledExpressionFailsWithPcresNullCode) {
  const RegExp none;
  const Thrown nullCode = execute("PCRE Execute Time Exception", -2);
  EXPECT_EQ(thrownBy([&] { none.match("abc", 0, -1, 0); }), nullCode);
  EXPECT_EQ(thrownBy([&] { none.matchAll("abc", 0); }), nullCode);
  EXPECT_EQ(thrownBy([&] { none.split("abc", 0); }), nullCode);
  EXPECT_EQ(thrownBy([&] { none.replace("abc", "x"sv, 0); }), nullCode);
  EXPECT_EQ(thrownBy([&] { none.iterate("abc", 0, 0, 0).next(); }), nullCode);
  EXPECT_EQ(thrownBy([&] { none.dfaMatch("abc", 1, 0, -1, 0, true); }), execute("PCRE DFA Exception", -2));
  EXPECT_EQ(thrownBy([&] { none.dfaIterate("abc", 1, 0, 0, 0).next(); }), execute("PCRE DFA Exception", -2));
}

// The window: what PCRE sees is the subject up to the effective end, searched
// from the start offset, with the bytes before the start still in view.
TEST(RegExpSearch, SearchesTheWindowItIsGiven) {
  struct Case {
    std::string_view pattern;
    std::string_view subject;
    int start;
    int end;
    int searchEnd;
    Spans expected;
  };
  const Case cases[] = {
      {"c", "abc", 0, -1, 3, {{2, 3}}},
      {"c", "abc", 0, -7, 3, {{2, 3}}},
      {"c", "abc", 0, 3, 3, {{2, 3}}},
      {"c", "abc", 0, 99, 3, {{2, 3}}},
      {"c", "abc", 0, 2, 2, {}},           // nothing after the end exists
      {"b$", "abc", 0, 2, 2, {{1, 2}}},    // end-of-subject holds at the end
      {"b\\z", "abc", 0, 2, 2, {{1, 2}}},
      {"a", "abc", 0, 0, 0, {}},           // an empty window
      {"x*", "abc", 0, 0, 0, {{0, 0}}},    // only an empty match fits it
      {"(?<=a)b", "ab", 1, -1, 2, {{1, 2}}},  // lookbehind sees before the start
      {"\\bb", "ab", 1, -1, 2, {}},           // so does a word boundary
      {"\\Bb", "ab", 1, -1, 2, {{1, 2}}},
      {"^b", "ab", 1, -1, 2, {}},             // '^' holds only at offset 0
      {"^a", "ab", 0, -1, 2, {{0, 1}}},
      {"b", "abcb", 2, -1, 4, {{3, 4}}},      // offsets from the subject's first byte
      {"c", "abc", 3, -1, 3, {}},
      {"", "abc", 3, -1, 3, {{3, 3}}},
      {"b", "", 0, -1, 0, {}},
      {"", "", 0, -1, 0, {{0, 0}}},
      // An empty view without storage is the empty text too, not PCRE's null.
      {"", std::string_view(), 0, -1, 0, {{0, 0}}},
      {"a", std::string_view(), 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    const auto found = RegExp(c.pattern, 0).match(c.subject, c.start, c.end, 0);
    EXPECT_EQ(spans(found), c.expected) << c.pattern << " on " << c.subject << " " << c.start << ".." << c.end;
    if (found) {
      EXPECT_EQ(found->searchStart(), c.start);
      EXPECT_EQ(found->searchEnd(), c.searchEnd) << c.pattern << " " << c.end;
      EXPECT_EQ(found->subject().data(), c.subject.data());
    }
  }
}

TEST(RegExpSearch, IteratorsTakeAnEndBelowOneForTheWholeSubject) {
  const RegExp regexp("o", 0);
  const std::string_view subject = "foo";
  struct Case {
    int end;
    int searchEnd;
  };
  for (const Case c : {Case{0, 3}, Case{-1, 3}, Case{3, 3}, Case{50, 3}, Case{1, 1}, Case{2, 2}}) {
    EXPECT_EQ(regexp.iterate(subject, 0, c.end, 7).searchEnd(), c.searchEnd) << c.end;
    EXPECT_EQ(regexp.dfaIterate(subject, 2, 0, c.end, 7).searchEnd(), c.searchEnd) << c.end;
  }
  const auto iter = regexp.iterate(subject, 1, 0, 7);
  EXPECT_EQ(iter.searchStart(), 1);
  EXPECT_EQ(iter.options(), 7);
  EXPECT_EQ(iter.subject().data(), subject.data());
}

TEST(RegExpSearch, PcresErrorsArriveWithItsCode) {
  const RegExp utf8("\\w", PCRE_UTF8);
  const RegExp plain("(a+)+(b|c)", 0);
  const std::string_view badUtf8 = "ab\xC3";
  const std::string_view accent = "\xC3\xA9t\xC3\xA9";
  struct Case {
    const char* what;
    std::function<void()> call;
    Thrown thrown;
  };
  const Case cases[] = {
      {"bad UTF-8", [&] { utf8.match(badUtf8, 0, -1, 0); }, execute("PCRE Execute Time Exception", -10)},
      {"bad UTF-8, DFA", [&] { utf8.dfaMatch(badUtf8, 1, 0, -1, 0, true); }, execute("PCRE DFA Exception", -10)},
      {"start inside a character", [&] { utf8.match(accent, 1, -1, 0); },
       execute("PCRE Execute Time Exception", -11)},
      {"compile-only option", [&] { plain.match("ab", 0, -1, PCRE_CASELESS); },
       execute("PCRE Execute Time Exception", -3)},
      {"compile-only option, DFA", [&] { plain.dfaMatch("ab", 1, 0, -1, PCRE_CASELESS, true); },
       execute("PCRE DFA Exception", -3)},
      {"match limit", [&] { plain.match(std::string(32, 'a'), 0, -1, 0); },
       execute("PCRE Execute Time Exception", -8)},
      // Far deeper than a thread's stack would hold, the search still works;
      // beyond PCRE's depth limit it fails with its error, not a crash.
      {"deep search", [&] { RegExp("^(a|b)*$", 0).match(std::string(100000, 'a'), 0, -1, 0).value(); }, nothing()},
      {"too deep a search", [&] { RegExp("^(a|b)*$", 0).match(std::string(300000, 'a'), 0, -1, 0); },
       execute("PCRE Execute Time Exception", -21)},
      {"DFA workspace of 1000 integers",
       [&] { RegExp("(?:a?){400}b", 0).dfaMatch(std::string(300, 'a') + "b", 1, 0, -1, 0, true); },
       execute("PCRE DFA Exception", -19)},
      {"bad UTF-8 in a search walk", [&] { utf8.matchAll(badUtf8, 0); }, execute("PCRE Execute Time Exception", -10)},
  };
  for (const Case& c : cases) EXPECT_EQ(thrownBy(c.call), c.thrown) << c.what;
}

// PCRE takes 32-bit signed lengths: a longer subject is refused, not cut down
// to a wrapped length. The memory is reserved and committed but never
// touched, so it costs no real memory.
class HugeText {
 public:
  explicit HugeText(std::uint64_t size)
      : bytes_(static_cast<char*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE))),
        size_(size) {}
  ~HugeText() {
    if (bytes_) VirtualFree(bytes_, 0, MEM_RELEASE);
  }
  HugeText(const HugeText&) = delete;
  HugeText& operator=(const HugeText&) = delete;
  std::string_view view() const { return {bytes_, static_cast<std::size_t>(size_)}; }
  char* bytes() const { return bytes_; }

 private:
  char* bytes_;
  std::uint64_t size_;
};

TEST(RegExpSafety, RefusesASubjectLongerThanPcreCanTake) {
  // 4 GiB + 3 bytes: a wrapped length would be 3 and find "abc" at once.
  HugeText huge((std::uint64_t{1} << 32) + 3);
  ASSERT_NE(huge.bytes(), nullptr);
  std::memcpy(huge.bytes(), "abc", 3);
  const RegExp regexp("abc", 0);
  const RegExp escapes(R"(\\)", 0);
  const Thrown tooLong = reg("Subject longer than 2147483647 bytes");
  EXPECT_EQ(thrownBy([&] { regexp.match(huge.view(), 0, -1, 0); }), tooLong);
  EXPECT_EQ(thrownBy([&] { regexp.match(huge.view(), 0, 3, 0); }), tooLong);
  EXPECT_EQ(thrownBy([&] { regexp.dfaMatch(huge.view(), 1, 0, -1, 0, true); }), tooLong);
  EXPECT_EQ(thrownBy([&] { regexp.iterate(huge.view(), 0, 0, 0); }), tooLong);
  EXPECT_EQ(thrownBy([&] { regexp.dfaIterate(huge.view(), 1, 0, 0, 0); }), tooLong);
  EXPECT_EQ(thrownBy([&] { regexp.matchAll(huge.view(), 0); }), tooLong);
  EXPECT_EQ(thrownBy([&] { regexp.split(huge.view(), 0); }), tooLong);
  EXPECT_EQ(thrownBy([&] { regexp.replace(huge.view(), "x"sv, 0); }), tooLong);
  EXPECT_EQ(thrownBy([&] { vetch::text::pcre::RegTemplate(huge.view()); }), tooLong);
  // The longest subject PCRE can take is searched.
  const std::string_view longest = huge.view().substr(0, 0x7FFFFFFF);
  EXPECT_EQ(spans(regexp.match(longest, 0, 3, 0)), (Spans{{0, 3}}));
}

TEST(RegExpSafety, RefusesAPatternLongerThanPcreCanTake) {
  HugeText huge(std::uint64_t{1} << 31);
  ASSERT_NE(huge.bytes(), nullptr);
  RegExp regexp;
  EXPECT_EQ(thrownBy([&] { regexp.compile(huge.view(), 0); }), reg("Pattern longer than 2147483647 bytes"));
  EXPECT_EQ(regexp.pattern(), "");
}

TEST(RegExpSafety, RefusesAStartOutsideTheWindowBeforeSearching) {
  // Uncompiled, so that any call reaching PCRE would fail with code -2 instead.
  const RegExp none;
  const Thrown outside = reg("Start offset out of range");
  struct Case {
    int start;
    int end;
    Thrown thrown;
  };
  const Case cases[] = {
      {-1, -1, outside},
      {4, -1, outside},
      {3, 2, outside},
      {1, 0, outside},
      {std::numeric_limits<int>::min(), -1, outside},
      {3, -1, execute("PCRE Execute Time Exception", -2)},
      {0, 0, execute("PCRE Execute Time Exception", -2)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(thrownBy([&] { none.match("abc", c.start, c.end, 0); }), c.thrown) << c.start << ".." << c.end;
    const Thrown dfa = c.thrown.kind == Thrown::kExecute ? execute("PCRE DFA Exception", -2) : c.thrown;
    EXPECT_EQ(thrownBy([&] { none.dfaMatch("abc", 1, c.start, c.end, 0, true); }), dfa) << c.start;
  }
  // For iterators an end of 0 is the whole subject; the check comes when
  // the iterator is made.
  EXPECT_EQ(thrownBy([&] { none.iterate("abc", 4, 0, 0); }), outside);
  EXPECT_EQ(thrownBy([&] { none.iterate("abc", -1, 0, 0); }), outside);
  EXPECT_EQ(thrownBy([&] { none.iterate("abc", 3, 2, 0); }), outside);
  EXPECT_EQ(thrownBy([&] { none.iterate("abc", 3, 0, 0); }), nothing());
  EXPECT_EQ(thrownBy([&] { none.dfaIterate("abc", 1, 4, 0, 0); }), outside);
  EXPECT_EQ(thrownBy([&] { none.dfaIterate("abc", 1, 2, 1, 0); }), outside);
}

TEST(RegExpSafety, RefusesAMaximumOfAlternativesBelowOne) {
  const RegExp none;
  const Thrown refused = reg("Maximum of alternatives out of range");
  for (const int maximum : {0, -1, std::numeric_limits<int>::min(), 0x40000000}) {
    EXPECT_EQ(thrownBy([&] { none.dfaMatch("abc", maximum, 0, -1, 0, true); }), refused) << maximum;
    EXPECT_EQ(thrownBy([&] { none.dfaIterate("abc", maximum, 0, 0, 0); }), refused) << maximum;
  }
  EXPECT_EQ(thrownBy([&] { none.dfaMatch("abc", 1, 0, -1, 0, true); }), execute("PCRE DFA Exception", -2));
}

TEST(RegExpDfa, HoldsTheLongestAlternativesItHasRoomFor) {
  const RegExp regexp("a|ab|abc", 0);
  const std::string_view subject = "xabcd";
  struct Case {
    int maximum;
    bool allowOverflow;
    Thrown thrown;
    Spans expected;
  };
  const Case cases[] = {
      {3, false, nothing(), {{1, 4}, {1, 3}, {1, 2}}},
      {5, false, nothing(), {{1, 4}, {1, 3}, {1, 2}}},
      {2, true, nothing(), {{1, 4}, {1, 3}}},
      {1, true, nothing(), {{1, 4}}},
      {2, false, execute("DFA Match List Overflow", 0), {}},
      {1, false, execute("DFA Match List Overflow", 0), {}},
  };
  for (const Case& c : cases) {
    std::optional<vetch::text::pcre::RegDfaMatch> found;
    EXPECT_EQ(thrownBy([&] { found = regexp.dfaMatch(subject, c.maximum, 0, -1, 0, c.allowOverflow); }), c.thrown)
        << c.maximum << " " << c.allowOverflow;
    EXPECT_EQ(spans(found), c.expected) << c.maximum << " " << c.allowOverflow;
    if (found) {
      EXPECT_EQ(found->maxMatches(), c.maximum);
    }
  }
  EXPECT_FALSE(regexp.dfaMatch("xyz", 3, 0, -1, 0, false));
  EXPECT_FALSE(regexp.dfaMatch("xab", 3, 0, 1, 0, false));  // the window ends before the match
}

// Counts PCRE's callouts for as long as it lives, in place of whatever
// hook was set before.
class CalloutCount {
 public:
  CalloutCount() : saved_(pcre_callout) {
    calls_ = 0;
    pcre_callout = &count;
  }
  ~CalloutCount() { pcre_callout = saved_; }
  CalloutCount(const CalloutCount&) = delete;
  CalloutCount& operator=(const CalloutCount&) = delete;
  int calls() const { return calls_; }

 private:
  static int count(pcre_callout_block*) {
    ++calls_;
    return 0;
  }
  static inline int calls_ = 0;
  int (*saved_)(pcre_callout_block*);
};

TEST(RegExpDfa, IsNeverGivenStudyData) {
  // Studying adds a minimum length that the backtracking matcher uses; the
  // DFA matcher answers the same with and without it.
  RegExp studied("(?:ab|abc)d", 0);
  studied.study();
  const auto found = studied.dfaMatch("xabcd", 2, 0, -1, PCRE_DFA_SHORTEST, false);
  EXPECT_EQ(spans(found), (Spans{{1, 5}}));
  EXPECT_EQ(found->options(), PCRE_DFA_SHORTEST);

  // Study data also holds the bytes a match can start with, and a matcher
  // given it skips every other start. A callout at the pattern's head runs
  // once for each start tried, so the count shows whether it was given.
  const std::string_view subject = "xxxxa";
  const RegExp plain("(?C1)(?:a|b)", 0);
  RegExp skipping("(?C1)(?:a|b)", 0);
  skipping.study();
  const auto calloutsOf = [](const std::function<bool()>& search) {
    const CalloutCount count;
    EXPECT_TRUE(search());
    return count.calls();
  };
  const auto dfa = [&](const RegExp& regexp) {
    return calloutsOf([&] { return regexp.dfaMatch(subject, 1, 0, -1, 0, false).has_value(); });
  };
  const auto backtracking = [&](const RegExp& regexp) {
    return calloutsOf([&] { return regexp.match(subject, 0, -1, 0).has_value(); });
  };
  EXPECT_EQ(dfa(plain), 5);
  EXPECT_EQ(dfa(skipping), 5);
  EXPECT_EQ(backtracking(plain), 5);
  EXPECT_EQ(backtracking(skipping), 1);
}

// PCRE's \K can put a match's start before its search's start, or after
// its end. The text before a match then runs from the previous end to the
// lower of the two, so that no byte of the subject is given twice or lost.
TEST(RegExpSearch, AStartMovedByBackslashKGivesEveryByteOnce) {
  struct Case {
    std::string_view pattern;
    std::string_view subject;
    std::string_view replaced;
    std::vector<std::string> pieces;  // "null" for a null text, else quoted
  };
  const Case cases[] = {
      // The start lies before the previous end: the piece before is empty.
      {"(?<=\\Kaa)a", "aaaa", "XX", {"\"\"", "\"\"", "\"\""}},
      {"(?<=\\K..)c", "acccb", "XXb", {"\"\"", "\"\"", "\"b\""}},
      // The start lies after the end: the search goes on from the end.
      {"a(?=b\\K)", "ab", "aXb", {"\"a\"", "\"b\""}},
      {"a(?=bc\\K)", "abcabc", "aXbcaXbc", {"\"a\"", "\"bca\"", "\"bc\""}},
      {"(a)(?=b\\K)", "xab", "xaXb", {"\"xa\"", "\"a\"", "\"b\""}},
  };
  for (const Case& c : cases) {
    const RegExp regexp(c.pattern, 0);
    EXPECT_EQ(regexp.replace(c.subject, "X"sv, 0), c.replaced) << c.pattern << " on " << c.subject;
    std::vector<std::string> shown;
    for (const auto& piece : regexp.split(c.subject, 0)) shown.push_back(regexptest::show(piece));
    EXPECT_EQ(shown, c.pieces) << c.pattern << " on " << c.subject;
  }
  const auto ahead = RegExp("(?=ab\\K)", 0).match("ab", 0, -1, 0);
  ASSERT_TRUE(ahead);
  EXPECT_EQ(ahead->start(0), 2);
  EXPECT_EQ(ahead->end(0), 0);
  EXPECT_EQ(ahead->group(0), ""sv);
}

}  // namespace
