// One match: its groups by number and by name, null against empty, the
// errors of bad numbers and names, and who keeps what alive.

#include <gtest/gtest.h>

#include <string>

#include "tests/vetch/RegExpTesting.h"
#include "vetch/text/pcre/RegExp.h"

namespace {

using namespace std::string_view_literals;
using regexptest::reg;
using regexptest::show;
using regexptest::Thrown;
using regexptest::thrownBy;
using vetch::text::pcre::OptionalText;
using vetch::text::pcre::RegExp;
using vetch::text::pcre::RegMatch;

// End -1 searches to the subject's end. A row that fails to match throws with the pattern in the
// message instead of dereferencing an empty optional. The returned match outlives the temporary
// RegExp, so this relies on a match keeping its expression alive.
RegMatch matchOf(std::string_view pattern, std::string_view subject, int start = 0) {
  auto found = RegExp(pattern, 0).match(subject, start, -1, 0);
  if (!found) throw std::runtime_error("no match of " + std::string(pattern));
  return *found;
}

TEST(RegMatchGroups, AnswerTextsAndOffsetsByNumber) {
  struct Group {
    OptionalText text;
    int start;
    int end;
  };
  struct Case {
    std::string_view pattern;
    std::string_view subject;
    int start;
    std::vector<Group> groups;
  };
  // An unset group answers nullopt with offsets -1, while a group that matched nothing is an empty
  // text with equal offsets; comparing through show keeps the two apart. In the third row the
  // search starts at 2, so the first b found is the one at 4.
  const Case cases[] = {
      // The second alternative took part; the first is null, not empty.
      {"(a)|(b)", "xb", 0, {{"b", 1, 2}, {std::nullopt, -1, -1}, {"b", 1, 2}}},
      // A group that matched nothing is an empty text at its offset.
      {"a(x*)b", "zab", 0, {{"ab", 1, 3}, {"", 2, 2}}},
      // Offsets count from the subject's first byte, whatever the start.
      {"(b)(c)", "abcabc", 2, {{"bc", 4, 6}, {"b", 4, 5}, {"c", 5, 6}}},
      {"(x)?(y)?z", "z", 0, {{"z", 0, 1}, {std::nullopt, -1, -1}, {std::nullopt, -1, -1}}},
      {"(a)(?:(b)|c)", "ac", 0, {{"ac", 0, 2}, {"a", 0, 1}, {std::nullopt, -1, -1}}},
  };
  for (const Case& c : cases) {
    const RegMatch found = matchOf(c.pattern, c.subject, c.start);
    for (int n = 0; n < static_cast<int>(c.groups.size()); ++n) {
      const Group& group = c.groups[n];
      EXPECT_EQ(show(found.group(n)), show(group.text)) << c.pattern << " group " << n;
      EXPECT_EQ(show(found[n]), show(group.text)) << c.pattern << " group " << n;
      EXPECT_EQ(found.start(n), group.start) << c.pattern << " group " << n;
      EXPECT_EQ(found.end(n), group.end) << c.pattern << " group " << n;
      if (group.text) {
        // A set group's text is a view into the caller's subject, not a copy.
        EXPECT_EQ(found.group(n)->data(), c.subject.data() + group.start);
      }
    }
  }
}

TEST(RegMatchGroups, SurviveCopiesWithFewAndManyGroups) {
  // Up to three groups PCRE's vector lies inside the match, beyond on the heap.
  for (const std::string_view pattern : {"(b)(c)(d)"sv, "(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)(m)"sv}) {
    // copy outlives found, so it must carry its own offsets however they are stored.
    std::optional<RegMatch> copy;
    {
      const RegMatch found = matchOf(pattern, "abcdefghijklmn");
      copy = found;
    }
    const int groups = copy->regexp().groupCount();
    EXPECT_EQ(copy->group(0), pattern.size() == 9 ? "bcd"sv : "bcdefghijklm"sv);
    // Group n is the letter at index n of the subject, so the last group is d at 3 for the
    // three-group pattern and m at 12 for the twelve-group one.
    EXPECT_EQ(copy->group(groups), std::string_view("bcdefghijklm").substr(groups - 1, 1));
    EXPECT_EQ(copy->start(groups), groups);
    const RegMatch moved = std::move(*copy);
    EXPECT_EQ(moved.end(1), 2);
  }
}

TEST(RegMatchGroups, RefuseNumbersOutsideZeroToTheGroupCount) {
  const RegMatch found = matchOf("(a)(b)", "ab");
  const Thrown outside = reg("Group index out of range");
  // Valid numbers run from 0 to groupCount(), here 2; 3 is one past that, and the int extremes
  // must give the same error.
  for (const int number : {3, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
    EXPECT_EQ(thrownBy([&] { found.group(number); }), outside) << number;
    EXPECT_EQ(thrownBy([&] { found[number]; }), outside) << number;
    EXPECT_EQ(thrownBy([&] { found.start(number); }), outside) << number;
    EXPECT_EQ(thrownBy([&] { found.end(number); }), outside) << number;
  }
  EXPECT_EQ(found.group(2), "b"sv);  // the highest valid number
  // With no groups, only 0 is a valid number.
  EXPECT_EQ(thrownBy([] { matchOf("abc", "abc").group(1); }), outside);
}

TEST(RegMatchGroups, AnswerByName) {
  // Both (?<name>) and (?P<name>) are accepted. In "on 2024-05." the year spans 3..7 and the month
  // 8..10, and the optional day never takes part.
  const RegMatch found = matchOf("(?<year>\\d{4})-(?P<month>\\d\\d)(?<day>-\\d\\d)?", "on 2024-05.");
  struct Case {
    std::string_view name;
    OptionalText text;
    Thrown offsetsThrow;
    int start;
    int end;
  };
  const Thrown errorName = reg("Error group name");
  const Case cases[] = {
      {"year", "2024", regexptest::nothing(), 3, 7},
      {"month", "05", regexptest::nothing(), 8, 10},
      {"day", std::nullopt, regexptest::nothing(), -1, -1},
      {"week", std::nullopt, errorName, 0, 0},
      {"", std::nullopt, errorName, 0, 0},
  };
  for (const Case& c : cases) {
    // group by name answers null for an unknown or empty name without throwing, while start and
    // end throw "Error group name". A known but unset name gives null and -1 with no error.
    EXPECT_EQ(show(found.group(c.name)), show(c.text)) << c.name;
    EXPECT_EQ(thrownBy([&] { found.start(c.name); }), c.offsetsThrow) << c.name;
    EXPECT_EQ(thrownBy([&] { found.end(c.name); }), c.offsetsThrow) << c.name;
    if (c.offsetsThrow == regexptest::nothing()) {
      EXPECT_EQ(found.start(c.name), c.start) << c.name;
      EXPECT_EQ(found.end(c.name), c.end) << c.name;
    }
  }
}

TEST(RegMatchGroups, RememberTheirSearch) {
  const RegExp regexp("b", 0);
  const std::string subject = "abcb";
  // End 50 lies past the 4-byte subject and is reported back as 4.
  const auto found = regexp.match(subject, 2, 50, 0x400);  // PCRE_NOTEMPTY
  ASSERT_TRUE(found);
  EXPECT_EQ(found->options(), 0x400);
  EXPECT_EQ(found->searchStart(), 2);
  EXPECT_EQ(found->searchEnd(), 4);
  // subject() views the caller's string, which must therefore outlive the match.
  EXPECT_EQ(found->subject().data(), subject.data());
  EXPECT_EQ(found->subject().size(), subject.size());
  EXPECT_EQ(found->regexp().pattern(), "b");
}

TEST(RegMatchOwnership, AMatchKeepsItsExpressionAlive) {
  const std::string subject = "key=value";
  std::optional<RegMatch> found;
  {
    const RegExp regexp("(?<key>\\w+)=(?<value>\\w+)", 0);
    found = regexp.match(subject, 0, -1, 0);
  }
  // The expression's last handle outside the match is gone; the match still
  // asks its compiled code for names.
  ASSERT_TRUE(found);
  EXPECT_EQ(found->group("value"), "value"sv);
  EXPECT_EQ(found->start("key"), 0);
  EXPECT_EQ(found->regexp().groupCount(), 2);
  // A template may name a group, as \g<value>, or number it, as \1; here that gives "value:key".
  EXPECT_EQ(found->expand("\\g<value>:\\1"sv), "value:key");

  std::optional<vetch::text::pcre::RegIter> iter;
  {
    // The iterator is built from a temporary expression and still steps after that expression is
    // destroyed; the texts it returns are views into subject.
    iter = RegExp("\\w+", 0).iterate(subject, 0, 0, 0);
  }
  EXPECT_EQ(iter->next()->group(0), "key"sv);
  EXPECT_EQ(iter->next()->group(0), "value"sv);
}

TEST(RegMatchExpand, BuildsTheTemplateAnewEachTime) {
  const RegMatch found = matchOf("(\\w+)@(\\w+)", "mail me@host");
  const std::string first = found.expand("\\2 at \\1"sv);
  EXPECT_EQ(first, "host at me");
  EXPECT_EQ(found.expand("\\2 at \\1"sv), first);
  // \0 stands for the whole match, and a prebuilt RegTemplate is used the same way as template
  // text.
  EXPECT_EQ(found.expand(vetch::text::pcre::RegTemplate("<\\0>")), "<me@host>");
  // A reference past the group count fails with the same error as group().
  EXPECT_EQ(thrownBy([&] { found.expand("\\5"sv); }), reg("Group index out of range"));
}

}  // namespace
