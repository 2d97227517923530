// Match iterators and DFA results: steps, walks, resets, and the indexes of
// alternatives.

#include <gtest/gtest.h>

#include <string>

#include "tests/vetch/RegExpTesting.h"
#include "vetch/text/pcre/RegExp.h"

namespace {

using namespace std::string_view_literals;
using regexptest::reg;
using regexptest::Spans;
using regexptest::Thrown;
using regexptest::thrownBy;
using vetch::text::pcre::RegDfaMatch;
using vetch::text::pcre::RegExp;
using vetch::text::pcre::RegMatch;

// Sentinels for steps, set below -1 so they never collide with a real offset or with the -1 of an
// unset group.
constexpr int kEnd = -100;        // the step gave nothing
constexpr int kUnlimited = -200;  // the step threw "Unlimited iteration"

// What successive steps give: the start and end of each result, then kEnd
// or kUnlimited.
template <class Iter>
Spans steps(Iter& iter, int count) {
  // Each of the count calls appends exactly one pair, so the result has count entries. A
  // RegException with another message still records kUnlimited but fails the check, and other
  // exceptions propagate.
  Spans seen;
  for (int i = 0; i < count; ++i) {
    try {
      const auto found = iter.next();
      if (!found) {
        seen.emplace_back(kEnd, kEnd);
        continue;
      }
      seen.emplace_back(found->start(0), found->end(0));
    } catch (const vetch::text::pcre::RegException& e) {
      EXPECT_EQ(e.message(), "Unlimited iteration");
      seen.emplace_back(kUnlimited, kUnlimited);
    }
  }
  return seen;
}

TEST(RegIter, StepsThroughTheWindow) {
  struct Case {
    std::string_view pattern;
    std::string_view subject;
    int start;
    int end;
    Spans expected;
  };
  // A zero-length match where a step starts throws, as x* at 0, and a* at 2 after 0..2. One found
  // further on, such as (?=b) at 1, is returned once, and the step from there throws again because
  // the iterator does not move past it. An end of 0 searches to the subject's end.
  const Case cases[] = {
      // After the last match nothing, and nothing again from the search end.
      {"o", "foo", 0, 0, {{1, 2}, {2, 3}, {kEnd, kEnd}, {kEnd, kEnd}}},
      {"a*", "aab", 0, 0, {{0, 2}, {kUnlimited, kUnlimited}, {kUnlimited, kUnlimited}}},
      {"x*", "ab", 0, 0, {{kUnlimited, kUnlimited}, {kUnlimited, kUnlimited}}},
      {"(?=b)", "ab", 0, 0, {{1, 1}, {kUnlimited, kUnlimited}}},
      // A window that ends before the subject does: no match reaches past it.
      {"ab", "abab", 0, 3, {{0, 2}, {kEnd, kEnd}}},
      {"o", "fooo", 2, 3, {{2, 3}, {kEnd, kEnd}}},
      {"(?<=f)o", "foo", 1, 0, {{1, 2}, {kEnd, kEnd}}},
  };
  for (const Case& c : cases) {
    auto iter = RegExp(c.pattern, 0).iterate(c.subject, c.start, c.end, 0);
    EXPECT_EQ(steps(iter, static_cast<int>(c.expected.size())), c.expected) << c.pattern << " on " << c.subject;
    // reset returns to the original start, so the first step repeats the first expected result,
    // even when that result was a throw.
    iter.reset();
    EXPECT_EQ(steps(iter, 1), Spans{c.expected.front()}) << c.pattern << " after reset";
  }
}

TEST(RegIter, WalksFromTheStartAndStopsAtTheFirstNonZeroAnswer) {
  // Start 1 with end 0 searches from offset 1 to the end of "a1b2c3", where the digits sit at 1, 3
  // and 5.
  auto iter = RegExp("\\d", 0).iterate("a1b2c3", 1, 0, 0);
  Spans seen;
  EXPECT_EQ(iter.forEach([&](const RegMatch& m) {
    seen.emplace_back(m.start(0), m.end(0));
    return 0;
  }),
            0);
  EXPECT_EQ(seen, (Spans{{1, 2}, {3, 4}, {5, 6}}));
  EXPECT_FALSE(iter.next());  // exhausted

  // A walk starts over wherever the iterator stands.
  seen.clear();
  // The walk starts again from the search start even though the iterator is exhausted; returning 7
  // at the match at 3 stops it, and 7 becomes forEach's result.
  EXPECT_EQ(iter.forEach([&](const RegMatch& m) {
    seen.emplace_back(m.start(0), m.end(0));
    return m.start(0) == 3 ? 7 : 0;
  }),
            7);
  EXPECT_EQ(seen, (Spans{{1, 2}, {3, 4}}));
  // The position stays after the match that stopped the walk.
  EXPECT_EQ(iter.next()->start(0), 5);

  // After b* takes 0..2, the next match is empty at 2, so the walk throws out of forEach.
  EXPECT_EQ(thrownBy([&] { RegExp("b*", 0).iterate("bba", 0, 0, 0).forEach([](const RegMatch&) { return 0; }); }),
            reg("Unlimited iteration"));
  // An exception thrown by the callback reaches the caller unchanged.
  EXPECT_THROW(iter.forEach([](const RegMatch&) -> int { throw std::logic_error("mine"); }), std::logic_error);
}

TEST(RegDfaIter, StepsByTheLongestAlternative) {
  struct Case {
    std::string_view pattern;
    std::string_view subject;
    int maximum;
    int end;
    std::vector<Spans> expected;  // alternatives per step; empty: nothing
  };
  const Case cases[] = {
      {"a|ab", "abab", 2, 0, {{{0, 2}, {0, 1}}, {{2, 4}, {2, 3}}, {}}},
      {"a|ab", "abab", 1, 0, {{{0, 2}}, {{2, 4}}, {}}},  // overflow is always allowed
      {"a|ab", "abab", 2, 3, {{{0, 2}, {0, 1}}, {{2, 3}}, {}}},
      {"x", "abab", 3, 0, {{}, {}}},
  };
  for (const Case& c : cases) {
    // The arguments are subject, maximum, start, end and options. Each step resumes after the
    // longest alternative, so with end 3 the second step sees only a at 2..3.
    auto iter = RegExp(c.pattern, 0).dfaIterate(c.subject, c.maximum, 0, c.end, 0);
    for (const Spans& expected : c.expected) {
      EXPECT_EQ(regexptest::spans(iter.next()), expected) << c.pattern << " max " << c.maximum;
    }
  }
  auto empty = RegExp("a*", 0).dfaIterate("aab", 3, 0, 0, 0);
  // The DFA iterator follows the same empty-match rule and the same reset as the backtracking one.
  EXPECT_EQ(steps(empty, 3), (Spans{{0, 2}, {kUnlimited, kUnlimited}, {kUnlimited, kUnlimited}}));
  empty.reset();
  EXPECT_EQ(steps(empty, 1), (Spans{{0, 2}}));

  auto iter = RegExp("a|ab", 0).dfaIterate("abab", 2, 0, 0, 0);
  std::vector<int> counts;
  EXPECT_EQ(iter.forEach([&](const RegDfaMatch& m) {
    counts.push_back(m.count());
    return 0;
  }),
            0);
  EXPECT_EQ(counts, (std::vector<int>{2, 2}));
  // Returning 5 at the first step stops the walk, and next then resumes after that step's longest
  // alternative, at 2.
  EXPECT_EQ(iter.forEach([](const RegDfaMatch& m) { return m.start(0) == 0 ? 5 : 0; }), 5);
  EXPECT_EQ(iter.next()->start(0), 2);
}

TEST(RegDfaMatch, IndexesAlternativesLongestFirst) {
  const std::string_view subject = "say tangerine";
  // Start 1 and end -1; the end resolves to the subject's size, 13.
  const auto found = RegExp("tan|tang|tangerine", 0).dfaMatch(subject, 5, 1, -1, 0, false);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->count(), 3);
  EXPECT_EQ(found->maxMatches(), 5);
  EXPECT_EQ(found->searchStart(), 1);
  EXPECT_EQ(found->searchEnd(), 13);
  EXPECT_EQ(found->subject().data(), subject.data());
  // Index 0 is the longest alternative; all three start at 4, and their texts point into the
  // subject rather than being copies.
  const std::string_view texts[] = {"tangerine", "tang", "tan"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(found->text(i), texts[i]);
    EXPECT_EQ((*found)[i], texts[i]);
    EXPECT_EQ(found->start(i), 4);
    EXPECT_EQ(found->end(i), 4 + static_cast<int>(texts[i].size()));
    EXPECT_EQ(found->text(i).data(), subject.data() + 4);
  }
  const Thrown outside = reg("Match index out of range");
  // Valid indexes are 0 to count() - 1; 3 is one past the end, and the negative extremes must fail
  // the same way.
  for (const int index : {3, 4, -1, std::numeric_limits<int>::min()}) {
    EXPECT_EQ(thrownBy([&] { found->text(index); }), outside) << index;
    EXPECT_EQ(thrownBy([&] { (*found)[index]; }), outside) << index;
    EXPECT_EQ(thrownBy([&] { found->start(index); }), outside) << index;
    EXPECT_EQ(thrownBy([&] { found->end(index); }), outside) << index;
  }

  std::vector<std::string> visited;
  EXPECT_EQ(found->forEach([&](std::string_view text) {
    visited.emplace_back(text);
    return 0;
  }),
            0);
  EXPECT_EQ(visited, (std::vector<std::string>{"tangerine", "tang", "tan"}));
  // Any nonzero return stops the walk, negative ones too, and becomes the result.
  EXPECT_EQ(found->forEach([](std::string_view text) { return text == "tang" ? -3 : 0; }), -3);
}

}  // namespace
