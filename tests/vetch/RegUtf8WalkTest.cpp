// Walks of successive searches over UTF-8 text: matchAll, split, replace,
// the iterators and template parsing let PCRE check the subject once per
// walk instead of on every search (detail::Utf8Check). That must change no
// answer on any input, valid UTF-8 or not. Each walk here is compared with
// the same walk made of single searches (RegExp::match and
// RegExp::dfaMatch, which PCRE always checks), as the Parts spell the walks
// out: the same matches, pieces and texts, and the same error at the same
// step. Tables with written-out answers show what those are; and a walk over
// 1 MiB with 65,536 matches takes time in proportion to the subject, not to
// the subject times the matches.

#include <gtest/gtest.h>
#include <pcre.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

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
using vetch::text::pcre::RegException;
using vetch::text::pcre::RegMatch;
using vetch::text::pcre::RegTemplate;
using vetch::text::pcre::RegTInst;

// What a walk answered: what ended it (nothing, or the error) and, when it
// ended normally, what it gave, one entry per match, piece or step.
struct Walk {
  Thrown thrown;
  std::vector<std::string> given;
  friend bool operator==(const Walk&, const Walk&) = default;
};

std::ostream& operator<<(std::ostream& out, const Walk& walk) {
  out << walk.thrown << " [";
  for (const std::string& entry : walk.given) out << " " << entry;
  return out << " ]";
}

Walk walkOf(const std::function<void(std::vector<std::string>&)>& walk) {
  Walk result;
  result.thrown = thrownBy([&] { walk(result.given); });
  if (result.thrown != nothing()) result.given.clear();  // a walk that fails gives nothing
  return result;
}

template <class Match>
std::string shown(const std::optional<Match>& found) {
  std::string text;
  for (const auto& [start, end] : regexptest::spans(found)) {
    text += std::to_string(start) + ".." + std::to_string(end) + ";";
  }
  return text;
}

// The bytes of a text with all but printable ASCII as \xHH.
std::string escaped(std::string_view text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      out.append("\\x").append(1, digits[byte >> 4]).append(1, digits[byte & 15]);
    }
  }
  return out;
}

std::string replacement(const RegMatch& found) {
  std::string text(1, '<');
  text.append(*found.group(0)).append(1, '>');
  return text;
}

// The whole-subject walks, and the same walks made of single searches. The
// patterns here do not use \K, so a match never starts after its end.

Walk matchAllOf(const RegExp& regexp, std::string_view subject, int options) {
  return walkOf([&](std::vector<std::string>& given) {
    for (const RegMatch& found : regexp.matchAll(subject, options)) given.push_back(shown(std::optional(found)));
  });
}

Walk splitOf(const RegExp& regexp, std::string_view subject, int options) {
  return walkOf([&](std::vector<std::string>& given) {
    for (const auto& piece : regexp.split(subject, options)) given.push_back(escaped(show(piece)));
  });
}

Walk replaceOf(const RegExp& regexp, std::string_view subject, int options) {
  return walkOf([&](std::vector<std::string>& given) {
    given.push_back(escaped(regexp.replace(subject, &replacement, options)));
  });
}

Walk replaceByTemplateOf(const RegExp& regexp, std::string_view subject, int options) {
  return walkOf([&](std::vector<std::string>& given) {
    given.push_back(escaped(regexp.replace(subject, "<\\0>"sv, options)));
  });
}

// Calls `use` with each match of single searches from the end of the last,
// as matchAll, split and replace search; returns where the last ended.
int singleSearches(const RegExp& regexp, std::string_view subject, int options,
                   const std::function<void(const RegMatch&, int)>& use) {
  int from = 0;
  for (auto found = regexp.match(subject, from, -1, options); found; found = regexp.match(subject, from, -1, options)) {
    if (found->end(0) == from) throw RegException("Unlimited iteration");
    use(*found, from);
    from = found->end(0);
  }
  return from;
}

Walk matchAllBySingles(const RegExp& regexp, std::string_view subject, int options) {
  return walkOf([&](std::vector<std::string>& given) {
    singleSearches(regexp, subject, options, [&](const RegMatch& found, int) {
      given.push_back(shown(std::optional(found)));
    });
  });
}

Walk splitBySingles(const RegExp& regexp, std::string_view subject, int options) {
  return walkOf([&](std::vector<std::string>& given) {
    const int last = singleSearches(regexp, subject, options, [&](const RegMatch& found, int from) {
      given.push_back(escaped(show(subject.substr(from, found.start(0) - from))));
      for (int group = 1; group <= regexp.groupCount(); ++group) given.push_back(escaped(show(found.group(group))));
    });
    given.push_back(escaped(show(subject.substr(last))));
  });
}

Walk replaceBySingles(const RegExp& regexp, std::string_view subject, int options) {
  return walkOf([&](std::vector<std::string>& given) {
    std::string output;
    const int last = singleSearches(regexp, subject, options, [&](const RegMatch& found, int from) {
      output.append(subject.substr(from, found.start(0) - from)).append(replacement(found));
    });
    given.push_back(escaped(output.append(subject.substr(last))));
  });
}

// Iterators: what each of a number of steps gives ("end" when nothing), or
// what it throws; the steps go on after an error, as a caller's may.

std::string stepOf(const std::function<std::string()>& step) {
  std::string given;
  const Thrown thrown = thrownBy([&] { given = step(); });
  if (thrown == nothing()) return given;
  std::ostringstream out;
  out << thrown;
  return out.str();
}

constexpr int kSteps = 6;
constexpr int kAlternatives = 3;

int iteratorEnd(std::string_view subject, int end) {
  const int length = static_cast<int>(subject.size());
  return end < 1 || end >= length ? length : end;
}

// The steps of the iterator that `make` gives.
template <class MakeIterator>
Walk stepsOf(const MakeIterator& make) {
  return walkOf([&](std::vector<std::string>& given) {
    auto iter = make();
    for (int i = 0; i < kSteps; ++i) {
      given.push_back(stepOf([&] {
        const auto found = iter.next();
        return found ? shown(found) : "end";
      }));
    }
  });
}

// The same steps made of single searches, `search(position, searchEnd)`,
// each from the end of the last.
template <class Search>
Walk stepsBySingles(std::string_view subject, int start, int end, const Search& search) {
  return walkOf([&](std::vector<std::string>& given) {
    const int searchEnd = iteratorEnd(subject, end);
    int position = start;
    for (int i = 0; i < kSteps; ++i) {
      given.push_back(stepOf([&]() -> std::string {
        const auto found = search(position, searchEnd);
        if (!found) {
          position = searchEnd;
          return "end";
        }
        if (found->end(0) == position) throw RegException("Unlimited iteration");
        position = found->end(0);
        return shown(found);
      }));
    }
  });
}

Walk iterateOf(const RegExp& regexp, std::string_view subject, int start, int end, int options) {
  return stepsOf([&] { return regexp.iterate(subject, start, end, options); });
}

Walk iterateBySingles(const RegExp& regexp, std::string_view subject, int start, int end, int options) {
  return stepsBySingles(subject, start, end, [&](int position, int searchEnd) {
    return regexp.match(subject, position, searchEnd, options);
  });
}

Walk dfaIterateOf(const RegExp& regexp, std::string_view subject, int start, int end, int options) {
  return stepsOf([&] { return regexp.dfaIterate(subject, kAlternatives, start, end, options); });
}

Walk dfaIterateBySingles(const RegExp& regexp, std::string_view subject, int start, int end, int options) {
  return stepsBySingles(subject, start, end, [&](int position, int searchEnd) {
    return regexp.dfaMatch(subject, kAlternatives, position, searchEnd, options, true);
  });
}

struct Pattern {
  const char* text;
  int options;
};

// UTF-8 by the option and by the pattern's own start; byte-wise matching
// (\C) that ends inside characters, so that the next search starts inside
// one; a lookbehind over a character of two bytes; empty matches; Unicode
// properties; and, for comparison, patterns that are not UTF-8.
const Pattern kPatterns[] = {
    {"\\S+", PCRE_UTF8},
    {"(*UTF8)(\\S)(\\S*)", 0},
    {"(*UTF)[^ ]|(x)", 0},
    {"\\C", PCRE_UTF8},
    {"\\C\\C?", PCRE_UTF8},
    {"(?<=\xC3\xA9).", PCRE_UTF8},
    {"x*", PCRE_UTF8},
    {"\\p{L}+|(\\d)", PCRE_UTF8 | PCRE_CASELESS},
    {"\xC3\x89|b", PCRE_UTF8 | PCRE_CASELESS},
    {"\\S+", 0},
    {"\\C", 0},
};

// Valid UTF-8, and invalid: a bad byte at the start, in the middle and at
// the end, a character cut short at the end, an overlong form, a surrogate.
const std::string_view kSubjects[] = {
    "",
    "\xC3\xA9",
    "a\xC3\xA9 b\xE2\x82\xAC" "c \xF0\x9D\x84\x9E" "d",
    "\xC3\xA9\xC3\xA9x \xC3\x89" "b",
    "xxaxx",
    "\xFF" "abc \xC3\xA9",
    "ab \xC3(c \xC3\xA9",
    "ab \x80" "cd",
    "abc \xC3\xA9\xC3",
    "abc \xF0\x9D\x84",
    "a \xC0\x80 b",
    "a \xED\xA0\x80 b",
};

TEST(RegExpUtf8Walks, WholeSubjectWalksAnswerAsSingleSearchesDo) {
  int compared = 0;
  for (const Pattern& p : kPatterns) {
    const RegExp regexp(p.text, p.options);
    for (const std::string_view subject : kSubjects) {
      for (const int options : {0, PCRE_NOTEMPTY_ATSTART}) {
        const std::string what = std::string(p.text) + " on " + escaped(subject) + " options " + std::to_string(options);
        const Walk singles = matchAllBySingles(regexp, subject, options);
        EXPECT_EQ(matchAllOf(regexp, subject, options), singles) << "matchAll " << what;
        EXPECT_EQ(splitOf(regexp, subject, options), splitBySingles(regexp, subject, options)) << "split " << what;
        const Walk replaced = replaceBySingles(regexp, subject, options);
        EXPECT_EQ(replaceOf(regexp, subject, options), replaced) << "replace " << what;
        EXPECT_EQ(replaceByTemplateOf(regexp, subject, options), replaced) << "replace by template " << what;
        ++compared;
      }
    }
  }
  EXPECT_EQ(compared, 11 * 12 * 2);
}

// Every window of every subject: starts inside characters, windows that end
// inside one, and every step of the walk after an error.
TEST(RegExpUtf8Walks, IteratorsAnswerAsSingleSearchesDoInEveryWindow) {
  int windows = 0;
  for (const Pattern& p : kPatterns) {
    const RegExp regexp(p.text, p.options);
    for (const std::string_view subject : kSubjects) {
      const int length = static_cast<int>(subject.size());
      for (int end = 0; end <= length; ++end) {
        for (int start = 0; start <= iteratorEnd(subject, end); ++start) {
          const std::string what =
              std::string(p.text) + " on " + escaped(subject) + " " + std::to_string(start) + ".." + std::to_string(end);
          EXPECT_EQ(iterateOf(regexp, subject, start, end, 0), iterateBySingles(regexp, subject, start, end, 0))
              << "iterate " << what;
          EXPECT_EQ(dfaIterateOf(regexp, subject, start, end, 0), dfaIterateBySingles(regexp, subject, start, end, 0))
              << "dfaIterate " << what;
          ++windows;
        }
      }
    }
  }
  EXPECT_GT(windows, 2000);
}

// A step after an error, and a walk started again by reset, answer as the
// first time.
TEST(RegExpUtf8Walks, IteratorsAnswerAgainAfterAnErrorAndAReset) {
  const RegExp bytes("\\C", PCRE_UTF8);
  const std::string_view subject = "a\xC3\xA9z";
  auto iter = bytes.iterate(subject, 0, 0, 0);
  const Thrown inside = execute("PCRE Execute Time Exception", PCRE_ERROR_BADUTF8_OFFSET);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(shown(iter.next()), "0..1;");
    EXPECT_EQ(shown(iter.next()), "1..2;");
    EXPECT_EQ(thrownBy([&] { iter.next(); }), inside);  // from 2, inside the character
    EXPECT_EQ(thrownBy([&] { iter.next(); }), inside);  // the position stays
    iter.reset();
  }
  // The DFA matcher has no \C in UTF-8 mode; its matches end on character
  // boundaries.
  auto dfa = RegExp("\\S+", PCRE_UTF8).dfaIterate("a\xC3\xA9 b", 1, 0, 0, 0);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(shown(dfa.next()), "0..3;");
    EXPECT_EQ(shown(dfa.next()), "4..5;");
    EXPECT_FALSE(dfa.next());
    dfa.reset();
  }
}

// The same text for each of an iterator's steps.
std::vector<std::string> everyStep(const std::string& text) { return std::vector<std::string>(kSteps, text); }

// The answers written out: what the walks give on valid and on invalid
// UTF-8 (the same as before the check was made once per walk).
TEST(RegExpUtf8Walks, GiveTheseAnswers) {
  const Thrown badUtf8 = execute("PCRE Execute Time Exception", PCRE_ERROR_BADUTF8);
  const Thrown inside = execute("PCRE Execute Time Exception", PCRE_ERROR_BADUTF8_OFFSET);
  const RegExp words("\\S+", PCRE_UTF8);
  const RegExp bytes("\\C", PCRE_UTF8);
  const RegExp inPattern("(*UTF8)\\S+", 0);
  const std::string_view valid = "a\xC3\xA9 b\xE2\x82\xAC" "c";
  struct Case {
    const char* what;
    Walk actual;
    Walk expected;
  };
  const Case cases[] = {
      {"matchAll, valid", matchAllOf(words, valid, 0), {nothing(), {"0..3;", "4..9;"}}},
      {"matchAll, (*UTF8), valid", matchAllOf(inPattern, valid, 0), {nothing(), {"0..3;", "4..9;"}}},
      {"split, valid", splitOf(words, valid, 0), {nothing(), {"\"\"", "\" \"", "\"\""}}},
      {"replace, valid", replaceOf(words, valid, 0), {nothing(), {"<a\\xC3\\xA9> <b\\xE2\\x82\\xACc>"}}},
      // A bad byte anywhere fails the first search, wherever its match would be.
      {"matchAll, bad first byte", matchAllOf(words, "\xFF" "a b", 0), {badUtf8, {}}},
      {"matchAll, bad middle byte", matchAllOf(words, "a b\x80 c", 0), {badUtf8, {}}},
      {"matchAll, cut at the end", matchAllOf(words, "a b \xE2\x82", 0), {badUtf8, {}}},
      {"matchAll, (*UTF8), cut at the end", matchAllOf(inPattern, "a b \xE2\x82", 0), {badUtf8, {}}},
      {"split, bad middle byte", splitOf(words, "a,\xC3(,b", 0), {badUtf8, {}}},
      {"replace, surrogate", replaceOf(words, "a \xED\xA0\x80", 0), {badUtf8, {}}},
      // Not UTF-8: no check, bytes are bytes.
      {"matchAll, not UTF-8", matchAllOf(RegExp("\\S+", 0), "a b\x80 c", 0), {nothing(), {"0..1;", "2..4;", "5..6;"}}},
      // A match that ends inside a character: the next search starts inside
      // it and PCRE refuses that start, as before.
      {"matchAll, \\C", matchAllOf(bytes, "a\xC3\xA9", 0), {inside, {}}},
      {"split, \\C", splitOf(bytes, "\xC3\xA9", 0), {inside, {}}},
      {"replace, \\C", replaceOf(bytes, "\xC3\xA9", 0), {inside, {}}},
      // Windows: a start inside a character, a window that ends inside one.
      {"iterate from inside a character", iterateOf(words, valid, 2, 0, 0),
       {nothing(), everyStep("ExecuteTimeException \"PCRE Execute Time Exception\" code -11")}},
      {"iterate to inside a character", iterateOf(words, valid, 0, 7, 0),
       {nothing(), everyStep("ExecuteTimeException \"PCRE Execute Time Exception\" code -10")}},
      {"iterate to before a cut character", iterateOf(words, "a b \xE2\x82", 0, 4, 0),
       {nothing(), {"0..1;", "2..3;", "end", "end", "end", "end"}}},
      {"dfaIterate, valid", dfaIterateOf(words, valid, 0, 0, 0),
       {nothing(), {"0..3;", "4..9;", "end", "end", "end", "end"}}},
      {"dfaIterate from inside a character", dfaIterateOf(words, valid, 6, 0, 0),
       {nothing(), everyStep("ExecuteTimeException \"PCRE DFA Exception\" code -11")}},
      {"dfaIterate, bad last byte", dfaIterateOf(words, "a b\xFF", 0, 0, 0),
       {nothing(), everyStep("ExecuteTimeException \"PCRE DFA Exception\" code -10")}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// Template texts, parsed through the UTF-8 escape pattern: valid ones give
// their instructions, one that is not UTF-8 anywhere fails at the first
// search, before any instruction.
TEST(RegExpUtf8Walks, TemplatesParseAsBefore) {
  const auto literal = [](std::string text) { return RegTInst{RegTInst::kLiteral, std::move(text), 0}; };
  const auto group = [](int number) { return RegTInst{RegTInst::kGroupNumber, {}, number}; };
  const Thrown badUtf8 = execute("PCRE Execute Time Exception", PCRE_ERROR_BADUTF8);
  struct Case {
    std::string_view text;
    Thrown thrown;
    std::vector<RegTInst> expected;
  };
  const Case cases[] = {
      {"a\\1\xC3\xA9\\t\xE2\x82\xAC", nothing(),
       {literal("a"), group(1), literal("\xC3\xA9"), literal("\t"), literal("\xE2\x82\xAC")}},
      {"\\\xC3\xA9x\\\xF0\x9D\x84\x9E", nothing(), {literal("\xC3\xA9"), literal("x"), literal("\xF0\x9D\x84\x9E")}},
      {"\\x{263A}\\2\\2", nothing(), {literal("\xE2\x98\xBA"), group(2), group(2)}},
      {"\xFF\\1", badUtf8, {}},
      {"a\\1b\xC3(\\2", badUtf8, {}},
      {"\\1\\2\x80", badUtf8, {}},
      {"\\1\\2\xE2\x82", badUtf8, {}},
      {"\\1\xED\xA0\x80\\2", badUtf8, {}},
  };
  for (const Case& c : cases) {
    RegTemplate parsed;
    EXPECT_EQ(thrownBy([&] { parsed.parse(c.text); }), c.thrown) << escaped(c.text);
    EXPECT_EQ(parsed.instructions, c.expected) << escaped(c.text);
  }
}

}  // namespace
