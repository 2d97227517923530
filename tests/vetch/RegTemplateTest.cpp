// Replacement templates: both parsers, expansion, and the conversions
// behind the escapes. Bytes outside ASCII are written as escapes so that the
// compiler's character set cannot change them.

#include <gtest/gtest.h>

#include <string>

#include "tests/vetch/RegExpTesting.h"
#include "vetch/text/pcre/RegExp.h"

namespace {

using namespace std::string_view_literals;
using regexptest::execute;
using regexptest::nothing;
using regexptest::reg;
using regexptest::Thrown;
using regexptest::thrownBy;
using vetch::text::pcre::RegExp;
using vetch::text::pcre::RegTemplate;
using vetch::text::pcre::RegTInst;

// These helpers build instructions in the field order kind, text, number: a literal keeps its
// bytes with number 0, a group number keeps an empty text, and a group name keeps the name with
// number 0.
RegTInst text(std::string bytes) { return {RegTInst::kLiteral, std::move(bytes), 0}; }
RegTInst number(int n) { return {RegTInst::kGroupNumber, "", n}; }
RegTInst name(std::string n) { return {RegTInst::kGroupName, std::move(n), 0}; }

// One template text paired with the whole instruction list it must produce. The parse tests below
// share it.
struct ParseCase {
  std::string_view templateText;
  std::vector<RegTInst> expected;
};

// Adjacent literal pieces are not merged, so "\\gx" yields "g" and "x" separately. A bare "\\"
// reads at most two decimal digits, so "\\123" is group 12 followed by literal "3". An unbraced
// "\\x" reads at most two hex digits, so "\\x414" is "A" followed by "4". Braced hex values are
// written as UTF-8.
TEST(RegTemplateParse, TurnsEachEscapeIntoAnInstructionOfItsOwn) {
  const ParseCase cases[] = {
      {"", {}},
      {"abc", {text("abc")}},
      {"\\1\\2", {number(1), number(2)}},
      {"\\0", {number(0)}},
      {"\\123", {number(12), text("3")}},
      {"\\99", {number(99)}},
      {"<\\1>", {text("<"), number(1), text(">")}},
      {"\\g<year>-\\g(2)", {name("year"), text("-"), number(2)}},
      {"\\g(0012)", {number(12)}},
      {"\\g<1>", {name("1")}},
      {"\\g<a_b9>", {name("a_b9")}},
      {"\\g<>", {text("g"), text("<>")}},
      {"\\gx", {text("g"), text("x")}},
      {"\\g(x)", {text("g"), text("(x)")}},
      {"\\q", {text("q")}},
      {"\\\\", {text("\\")}},
      {"\\.", {text(".")}},
      {"a\\tb", {text("a"), text("\t"), text("b")}},
      {"\\a\\b\\t\\v\\f\\n\\r\\e",
       {text("\x07"), text("\x08"), text("\t"), text("\x0B"), text("\x0C"), text("\n"), text("\r"), text("\x1B")}},
      {"\\cA\\ca\\cZ\\cz\\cm", {text("\x01"), text("\x01"), text("\x1A"), text("\x1A"), text("\x0D")}},
      {"\\c1", {text("c"), text("1")}},
      {"\\x41\\x{41}", {text("A"), text("A")}},
      {"\\x4", {text("\x04")}},
      {"\\x414", {text("A"), text("4")}},
      {"\\x{263A}", {text("\xE2\x98\xBA")}},
      {"\\x{7F}\\x{80}", {text("\x7F"), text("\xC2\x80")}},
      {"\\x{7FF}\\x{800}", {text("\xDF\xBF"), text("\xE0\xA0\x80")}},
      {"\\x{FFFF}\\x{10000}", {text("\xEF\xBF\xBF"), text("\xF0\x90\x80\x80")}},
      {"\\x{10FFFF}", {text("\xF4\x8F\xBF\xBF")}},
      {"\\x{200000}", {text("\xF8\x88\x80\x80\x80")}},
      {"\\x{7FFFFFFF}", {text("\xFD\xBF\xBF\xBF\xBF\xBF")}},
      {"\\xZZ", {text("x"), text("ZZ")}},
      {"\\x{}", {text("x"), text("{}")}},
      {"\\x{123456789}", {text("x"), text("{123456789}")}},
      // A backslash at the end, or before a line feed, stays literal text.
      {"ab\\", {text("ab\\")}},
      {"\\", {text("\\")}},
      {"a\\\nb", {text("a\\\nb")}},
  };
  // Parsing into a default template and constructing from the text must give identical
  // instructions for every case.
  for (const ParseCase& c : cases) {
    RegTemplate parsed;
    parsed.parse(c.templateText);
    EXPECT_EQ(parsed.instructions, c.expected) << c.templateText;
    EXPECT_EQ(RegTemplate(c.templateText).instructions, c.expected) << c.templateText;
  }
}

// The cases a user could write that have no single obvious meaning, each
// with the one this module gives it: never invalid UTF-8 out of valid UTF-8.
TEST(RegTemplateParse, GivesOneDefinedResultForTheOpenCases) {
  // Escaping a multi-byte character keeps all of its bytes together as one literal. Hex values
  // from 0x80000000 upward turn into the bytes EF BF BD.
  const ParseCase cases[] = {
      // An escaped character outside ASCII stands for that whole character.
      {"\\\xC3\xA9", {text("\xC3\xA9")}},
      {"a\\\xE2\x98\xBA" "b", {text("a"), text("\xE2\x98\xBA"), text("b")}},
      {"\\\xF0\x9F\x98\x80", {text("\xF0\x9F\x98\x80")}},
      // A hexadecimal value with no UTF-8 form gives the replacement character.
      {"\\x{80000000}", {text("\xEF\xBF\xBD")}},
      {"\\x{FFFFFFFF}", {text("\xEF\xBF\xBD")}},
      {"\\x{fedcba98}", {text("\xEF\xBF\xBD")}},
      // The largest group number is kept as it is.
      {"\\g(2147483647)", {number(2147483647)}},
      {"\\g(0000000000002147483647)", {number(2147483647)}},
  };
  // Only parse is checked here; the constructor is covered by the test above.
  for (const ParseCase& c : cases) {
    RegTemplate parsed;
    parsed.parse(c.templateText);
    EXPECT_EQ(parsed.instructions, c.expected) << c.templateText;
  }
  // A group number beyond 32 bits is refused rather than wrapped round to a
  // group that exists (4294967297 would wrap to 1).
  for (const std::string_view tooLarge : {"\\g(2147483648)"sv, "\\g(4294967297)"sv, "\\g(99999999999999999999)"sv}) {
    // 2147483648 is one more than the largest int, so it is the smallest value refused. parse and
    // parseManual reject all three values with the same error.
    RegTemplate parsed;
    EXPECT_EQ(thrownBy([&] { parsed.parse(tooLarge); }), reg("Group number out of range")) << tooLarge;
    EXPECT_EQ(thrownBy([&] { RegTemplate().parseManual(tooLarge); }), reg("Group number out of range"));
  }
  // A failure keeps what came before it.
  RegTemplate partial;
  // The third escape throws. Literal "a" and group 1 are already appended by then, and the
  // trailing "b" is never read.
  EXPECT_THROW(partial.parse("a\\1\\g(4294967297)b"), vetch::text::pcre::RegException);
  EXPECT_EQ(partial.instructions, (std::vector<RegTInst>{text("a"), number(1)}));
}

// With utf8 off, a hex value becomes a single byte. Anything above 0xFF gives 0xFF, and so do
// values that wrap to negative ints, such as 0x80000000.
TEST(RegTemplateParse, WritesOneByteEachWithoutUtf8) {
  const ParseCase cases[] = {
      {"\\x{FF}", {text("\xFF")}},   {"\\x{100}", {text("\xFF")}},     {"\\x41", {text("A")}},
      {"\\x{FE}", {text("\xFE")}},   {"\\x{80000000}", {text("\xFF")}}, {"\\x{FFFFFFFF}", {text("\xFF")}},
  };
  for (const ParseCase& c : cases) {
    RegTemplate parsed;
    // The flag has to be set before parse, because the byte form is chosen while the escapes are
    // read.
    parsed.utf8 = false;
    parsed.parse(c.templateText);
    EXPECT_EQ(parsed.instructions, c.expected) << c.templateText;
  }
}

// parse appends to the existing instructions rather than replacing them, and clear empties the
// list.
TEST(RegTemplateParse, AppendsAndFailsOnATextThatIsNotUtf8) {
  RegTemplate twice;
  twice.parse("a\\1");
  twice.parse("a\\1");
  EXPECT_EQ(twice.instructions, (std::vector<RegTInst>{text("a"), number(1), text("a"), number(1)}));
  twice.clear();
  EXPECT_TRUE(twice.instructions.empty());

  RegTemplate bad;
  bad.addText("kept");
  // A byte that is not valid UTF-8 makes the search over the text fail with code -10 before this
  // call appends anything. Only the earlier "kept" literal stays, and "a" and group 1 are not
  // added.
  EXPECT_EQ(thrownBy([&] { bad.parse("a\\1\xFF"); }), execute("PCRE Execute Time Exception", -10));
  EXPECT_EQ(bad.instructions, std::vector<RegTInst>{text("kept")});
}

// In parseManual, literal text and control escapes run together into one literal, as in "a\tb".
// Escapes it does not know give the bare character, so "\\x41" becomes "x41". An unclosed "\\g("
// or "\\g<" reads to the end of the text. A trailing backslash, or "\\g" with nothing after it,
// throws before the pending literal is stored.
TEST(RegTemplateParseManual, ReadsTheSmallerSyntax) {
  struct Case {
    std::string_view templateText;
    Thrown thrown;
    std::vector<RegTInst> expected;
  };
  const Thrown corrupt = reg("Corrupt Template String");
  const Case cases[] = {
      {"", nothing(), {}},
      {"abc", nothing(), {text("abc")}},
      {"a\\tb", nothing(), {text("a\tb")}},
      {"\\a\\b\\v\\f\\n\\r\\e", nothing(), {text("\x07\x08\x0B\x0C\n\r\x1B")}},
      {"\\1\\2", nothing(), {number(1), number(2)}},
      {"\\123", nothing(), {number(12), text("3")}},
      {"x\\1y", nothing(), {text("x"), number(1), text("y")}},
      {"\\1\\n", nothing(), {number(1), text("\n")}},
      {"\\g<year>-\\g(2)", nothing(), {name("year"), text("-"), number(2)}},
      {"\\g(0012)", nothing(), {number(12)}},
      {"\\g(12", nothing(), {number(12)}},
      {"\\g<na me", nothing(), {name("na me")}},
      {"\\g<1>", nothing(), {name("1")}},
      {"\\x41\\cA\\q\\\\", nothing(), {text("x41cAq\\")}},
      {"\\\xC3\xA9", nothing(), {text("\xC3\xA9")}},
      {"ab\\", corrupt, {}},  // the pending text was not yet appended
      {"\\g", corrupt, {}},
      {"\\g(", corrupt, {}},
      {"a\\g<", corrupt, {text("a")}},
      {"\\g()", reg("Invalid GI"), {}},
      {"\\g(1x)", reg("Invalid GI"), {}},
      {"\\g<>", reg("Invalid GN"), {}},
      {"a\\gx", reg("Invalid Group Instruction"), {text("a")}},
  };
  // Each case gets a fresh template, so its expected list holds only what that case appended
  // before it succeeded or threw.
  for (const Case& c : cases) {
    RegTemplate parsed;
    EXPECT_EQ(thrownBy([&] { parsed.parseManual(c.templateText); }), c.thrown) << c.templateText;
    // What the parser appended before a failure stays.
    EXPECT_EQ(parsed.instructions, c.expected) << c.templateText;
  }
  // parseManual appends too, so two "\\1" give group 1 twice.
  RegTemplate appended;
  appended.parseManual("\\1");
  appended.parseManual("\\1");
  EXPECT_EQ(appended.instructions, (std::vector<RegTInst>{number(1), number(1)}));
}

TEST(RegTemplateExpand, FillsTheGroupsOfTheMatch) {
  // Three groups: word, an optional digit, and tail.
  const RegExp regexp("(?<word>[a-z]+)(\\d)?(?<tail>!)?", 0);
  // The search skips the "__" and matches "abc!" at offset 2. Group 2 stays unset because no digit
  // follows "abc".
  const auto found = regexp.match("__abc!", 0, -1, 0);
  ASSERT_TRUE(found);
  struct Case {
    std::vector<RegTInst> instructions;
    Thrown thrown;
    std::string expected;
  };
  // An unset group and an unknown name both expand to nothing. Group 4 is past the three groups
  // and -1 is negative, so both throw. Kinds 3 and -1 are not instruction kinds.
  const Case cases[] = {
      {{}, nothing(), ""},
      {{text("<"), number(0), text(">")}, nothing(), "<abc!>"},
      {{name("word"), number(2), name("tail")}, nothing(), "abc!"},  // group 2 took no part
      {{name("missing"), text(".")}, nothing(), "."},                // nor does a name it lacks
      {{number(4)}, reg("Group index out of range"), ""},
      {{number(-1)}, reg("Group index out of range"), ""},
      {{{3, "x", 0}}, reg("Error template instruction"), ""},
      {{{-1, "", 0}}, reg("Error template instruction"), ""},
  };
  for (const Case& c : cases) {
    RegTemplate replacement;
    // Assigning the instructions directly skips the parser, which is what lets the cases use kinds
    // the parser never produces.
    replacement.instructions = c.instructions;
    std::string expanded;
    // When expand throws, the assignment never happens and expanded stays empty. That is why the
    // error cases expect "".
    EXPECT_EQ(thrownBy([&] { expanded = replacement.expand(*found); }), c.thrown);
    EXPECT_EQ(expanded, c.expected);
  }
  // Beyond the 128 bytes the buffer starts with, and for matches of another pattern.
  RegTemplate wide;
  // 200 bytes is more than the 128-byte starting buffer, so the output has to grow.
  wide.addText(std::string(200, 'x'));
  wide.addGroup("word");
  wide.addGroup(0);
  EXPECT_EQ(wide.expand(*found), std::string(200, 'x') + "abcabc!");
  // The pattern "z+" has no group called "word", so that instruction adds nothing, and group 0
  // gives "zz".
  EXPECT_EQ(wide.expand(*RegExp("z+", 0).match("zz", 0, -1, 0)), std::string(200, 'x') + "zz");
}

TEST(RegTemplateConversions, ReadDigitsAndWriteBytes) {
  struct Digits {
    std::string_view text;
    bool hexadecimal;
    int value;
  };
  // parseDigits reads the leading run of digits in the chosen base and stops at the first other
  // character, giving 0 when there are none. Decimal "A" is therefore 0. Hex values wrap into int,
  // so "80000000" is the int minimum and "FFFFFFFF" is -1.
  const Digits digits[] = {
      {"", false, 0},        {"x1", false, 0},          {"0012", false, 12},     {"12ab", false, 12},
      {"263A", true, 0x263A}, {"263a", true, 0x263A},    {"fFg1", true, 0xFF},    {"7FFFFFFF", true, 0x7FFFFFFF},
      {"80000000", true, std::numeric_limits<int>::min()}, {"FFFFFFFF", true, -1}, {"A", false, 0},
  };
  for (const Digits& d : digits) {
    EXPECT_EQ(vetch::text::pcre::parseDigits(d.text, d.hexadecimal), d.value) << d.text;
  }
  struct Bytes {
    int value;
    std::string_view utf8;
    std::string_view single;
  };
  // encodeUtf8 goes up to six-byte forms, as 0x4000000 shows, and writes EF BF BD for a negative
  // value. clampToByte keeps a value below 0x100 as one byte and gives 0xFF for anything else,
  // negatives included. Value 0 uses "\0"sv so that the expected text is one NUL byte rather than
  // empty.
  const Bytes bytes[] = {
      {0, "\0"sv, "\0"sv},
      {0x41, "A", "A"},
      {0x7F, "\x7F", "\x7F"},
      {0x80, "\xC2\x80", "\x80"},
      {0xFE, "\xC3\xBE", "\xFE"},
      {0xFF, "\xC3\xBF", "\xFF"},
      {0x100, "\xC4\x80", "\xFF"},
      {0x3FFFFFF, "\xFB\xBF\xBF\xBF\xBF", "\xFF"},
      {0x4000000, "\xFC\x84\x80\x80\x80\x80", "\xFF"},
      {-1, "\xEF\xBF\xBD", "\xFF"},
      {std::numeric_limits<int>::min(), "\xEF\xBF\xBD", "\xFF"},
  };
  for (const Bytes& b : bytes) {
    EXPECT_EQ(vetch::text::pcre::encodeUtf8(b.value), b.utf8) << b.value;
    EXPECT_EQ(vetch::text::pcre::clampToByte(b.value), b.single) << b.value;
  }
  // A null pointer gives an empty view.
  EXPECT_EQ(vetch::text::pcre::fromCString(nullptr), ""sv);
  const char terminated[] = "ab\0cd";
  // The view points into the caller's array and stops at the first NUL, so "ab\0cd" has size 2.
  EXPECT_EQ(vetch::text::pcre::fromCString(terminated).data(), terminated);
  EXPECT_EQ(vetch::text::pcre::fromCString(terminated).size(), 2u);
}

TEST(RegTemplateEscapes, AreThePatternOf151Characters) {
  // The length of the escape pattern is fixed at 151 bytes, so any edit to it has to update this
  // count.
  EXPECT_EQ(vetch::text::pcre::kTemplateEscapes.size(), 151u);
  // Compiled as UTF-8: '.' takes a whole character, and \w stays ASCII.
  const RegExp escapes(vetch::text::pcre::kTemplateEscapes, 0x800);
  // The pattern has exactly seven capture groups.
  EXPECT_EQ(escapes.groupCount(), 7);
  const char* const names[] = {"gn", "gi", "hex", "hex2", "gi2", "ctl", "chr"};
  // The names gn, gi, hex, hex2, gi2, ctl and chr must number 1 to 7, in that order.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(escapes.groupIndex(names[i]), i + 1) << names[i];
}

}  // namespace
