// The walks over every match of a whole subject: matchAll, split, replace,
// and the guard that ends them on an empty match.

#include <gtest/gtest.h>

#include <string>

#include "tests/vetch/RegExpTesting.h"
#include "vetch/text/pcre/RegExp.h"

namespace {

using namespace std::string_view_literals;
using regexptest::execute;
using regexptest::nothing;
using regexptest::reg;
using regexptest::show;
using regexptest::Spans;
using regexptest::Thrown;
using regexptest::thrownBy;
using vetch::text::pcre::RegExp;
using vetch::text::pcre::RegMatch;

TEST(RegExpMatchAll, FindsEveryMatchInSubjectOrder) {
  struct Case {
    std::string_view pattern;
    std::string_view subject;
    std::vector<Spans> expected;
  };
  const Case cases[] = {
      {"o", "foo", {{{1, 2}}, {{2, 3}}}},
      {"(\\d)(x)?", "1a2x3", {{{0, 1}, {0, 1}}, {{2, 4}, {2, 3}, {3, 4}}, {{4, 5}, {4, 5}}}},
      {"z", "foo", {}},
      {"aa", "aaaaa", {{{0, 2}}, {{2, 4}}}},
      {"\\w+", "", {}},
  };
  for (const Case& c : cases) {
    const auto matches = RegExp(c.pattern, 0).matchAll(c.subject, 0);
    std::vector<Spans> actual;
    for (const RegMatch& match : matches) {
      // Unset trailing groups are shown by the cases only where they exist.
      Spans groups = regexptest::spans(match);
      while (groups.size() > 1 && groups.back() == std::pair{-1, -1}) groups.pop_back();
      actual.push_back(groups);
      EXPECT_EQ(match.subject().data(), c.subject.data());
    }
    EXPECT_EQ(actual, c.expected) << c.pattern << " on " << c.subject;
  }
  // More than the 32 entries the list starts with.
  EXPECT_EQ(RegExp("x", 0).matchAll(std::string(100, 'x'), 0).size(), 100u);
}

TEST(RegExpSplit, GivesThePiecesEachFollowedByTheGroups) {
  struct Case {
    std::string_view pattern;
    std::string_view subject;
    std::vector<std::string> expected;  // "null" for a null text, else quoted
  };
  const Case cases[] = {
      {",", "a,b", {"\"a\"", "\"b\""}},
      {"(,)", "a,b", {"\"a\"", "\",\"", "\"b\""}},
      {",", ",a,", {"\"\"", "\"a\"", "\"\""}},
      {",", "abc", {"\"abc\""}},
      {",", "a,,b", {"\"a\"", "\"\"", "\"b\""}},
      {"(;)|(,)", "a,b;c", {"\"a\"", "null", "\",\"", "\"b\"", "\";\"", "null", "\"c\""}},
      {",", "", {"\"\""}},
  };
  for (const Case& c : cases) {
    const auto pieces = RegExp(c.pattern, 0).split(c.subject, 0);
    std::vector<std::string> shown;
    for (const auto& piece : pieces) shown.push_back(show(piece));
    EXPECT_EQ(shown, c.expected) << c.pattern << " on " << c.subject;
    for (const auto& piece : pieces) {
      if (piece && !c.subject.empty()) {
        EXPECT_GE(piece->data(), c.subject.data());
        EXPECT_LE(piece->data() + piece->size(), c.subject.data() + c.subject.size());
      }
    }
  }
  EXPECT_EQ(RegExp(",", 0).split(std::string(40, ','), 0).size(), 41u);
}

TEST(RegExpReplace, ReplacesEveryMatchWithTheCallbacksAnswer) {
  const RegExp regexp("(\\d+)", 0);
  std::vector<int> seen;
  const std::string result = regexp.replace(
      "a1b22c333",
      [&](const RegMatch& match) {
        seen.push_back(match.start(0));
        return "<" + std::string(*match.group(1)) + ">";
      },
      0);
  EXPECT_EQ(result, "a<1>b<22>c<333>");
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 6}));
  EXPECT_EQ(regexp.replace("a1b22", [](const RegMatch&) { return std::string(); }, 0), "ab");
  EXPECT_EQ(regexp.replace("none", [](const RegMatch&) { return std::string("x"); }, 0), "none");
  // Growth beyond twice the subject: every byte becomes many.
  EXPECT_EQ(RegExp(".", 0).replace("abc", [](const RegMatch& m) { return std::string(100, m.group(0)->front()); }, 0),
            std::string(100, 'a') + std::string(100, 'b') + std::string(100, 'c'));
  // The callback's exception passes through unchanged.
  EXPECT_THROW(regexp.replace("a1", [](const RegMatch&) -> std::string { throw std::logic_error("mine"); }, 0),
               std::logic_error);
}

TEST(RegExpReplace, ExpandsATemplateForEachMatch) {
  struct Case {
    std::string_view pattern;
    std::string_view subject;
    std::string_view templateText;
    std::string expected;
  };
  const Case cases[] = {
      {"(\\w+)@(\\w+)", "to me@host, you@there.", "\\2!\\1", "to host!me, there!you."},
      {"(?<y>\\d{4})-(?<m>\\d\\d)", "2024-05 and 1999-12", "\\g<m>/\\g<y>", "05/2024 and 12/1999"},
      {"(a)|(b)", "abc", "[\\1\\2]", "[a][b]c"},
      {"x", "abc", "\\0\\0", "abc"},
      {"b", "abc", "", "ac"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RegExp(c.pattern, 0).replace(c.subject, c.templateText, 0), c.expected) << c.templateText;
    EXPECT_EQ(RegExp(c.pattern, 0).replace(c.subject, vetch::text::pcre::RegTemplate(c.templateText), 0), c.expected);
  }
  // The template text is parsed before any search: a bad template fails even
  // when the search would fail too.
  EXPECT_EQ(thrownBy([] { RegExp().replace("a", "\xC3"sv, 0); }), execute("PCRE Execute Time Exception", -10));
  EXPECT_EQ(thrownBy([] { RegExp("(a)", 0).replace("xa", "\\2"sv, 0); }), reg("Group index out of range"));
}

TEST(RegExpWalks, EndOnAnEmptyMatchWithUnlimitedIteration) {
  struct Case {
    std::string_view pattern;
    std::string_view subject;
    Thrown thrown;
  };
  const Thrown unlimited = reg("Unlimited iteration");
  const Case cases[] = {
      {"a*", "bab", unlimited},     // empty at 0 at once
      {"a*", "aab", unlimited},     // 'aa', then empty at 2
      {"(?=b)", "ab", unlimited},   // empty at 1 found by the search from 0: passes, then again from 1
      {"x*", "", unlimited},
      {"b*", "bb", unlimited},      // 'bb', then empty at the end
      {"a+", "aab", nothing()},
      {"\\b", "ab", unlimited},
  };
  for (const Case& c : cases) {
    const RegExp regexp(c.pattern, 0);
    EXPECT_EQ(thrownBy([&] { regexp.matchAll(c.subject, 0); }), c.thrown) << c.pattern << " on " << c.subject;
    EXPECT_EQ(thrownBy([&] { regexp.split(c.subject, 0); }), c.thrown) << c.pattern << " on " << c.subject;
    EXPECT_EQ(thrownBy([&] { regexp.replace(c.subject, "-"sv, 0); }), c.thrown) << c.pattern;
  }
  // A callback that would see the empty match is never called.
  int calls = 0;
  EXPECT_THROW(RegExp("x*", 0).replace("ab", [&](const RegMatch&) { ++calls; return std::string(); }, 0),
               vetch::text::pcre::RegException);
  EXPECT_EQ(calls, 0);
}

}  // namespace
