/*
 * Tests for the UTF-8 and UTF-16 conversions: round trips, failures on cut-off input, the
 * terminated forms that give null or a zero-ended buffer, and the lossy form.
 */
#include <gtest/gtest.h>

#include <string>

#include "vetch/core/Exception.h"
#include "vetch/text/Unicode.h"

namespace {

using vetch::text::fromUtf16;
using vetch::text::fromUtf16z;
using vetch::text::terminateUtf16;
using vetch::text::toUtf16;
using vetch::text::toUtf16z;

TEST(Unicode, RoundTripsAcrossPlanes) {
  struct Case {
    std::string utf8;
    std::wstring utf16;
  };
  // A four-byte UTF-8 sequence becomes a surrogate pair, and an embedded zero survives both
  // directions, so the length bounds the text and a terminator does not.
  const Case cases[] = {
      {"", L""},
      {"abc", L"abc"},
      {"\xC3\xA4", {0x00E4}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(fromUtf16(c.utf16), c.utf8) << c.utf8;
  }
}

TEST(Unicode, TruncatedSequencesRaise) {
  EXPECT_THROW(toUtf16("ab\xE2\x82"), vetch::core::Exception);
  EXPECT_THROW(toUtf16("\xF0\x9F\x98"), vetch::core::Exception);
  // A lone high surrogate at the end counts as cut off, just like the short UTF-8 inputs above.
  EXPECT_THROW(fromUtf16(std::wstring{L'a', wchar_t(0xD83D)}), vetch::core::Exception);
}

TEST(Unicode, ToUtf16zGivesNullForEmptyAndTerminatesOtherwise) {
  EXPECT_EQ(toUtf16z("").get(), nullptr);
  const auto abc = toUtf16z("abc");
  ASSERT_NE(abc.get(), nullptr);
  EXPECT_EQ(std::wstring_view(abc.get(), 4), std::wstring_view(L"abc\0", 4));
}

TEST(Unicode, TerminateUtf16BorrowsATerminatedTextAndCopiesOthers) {
  // An empty view gives null, a view whose last unit is zero is used in place, and any other view
  // is copied with a zero added, leaving the source as it was.
  EXPECT_EQ(terminateUtf16(std::wstring_view()).get(), nullptr);

  const std::wstring terminated(L"ab\0", 3);
  EXPECT_EQ(terminateUtf16(terminated).get(), terminated.data());

  const std::wstring open = L"ab";
  const auto copy = terminateUtf16(open);
  EXPECT_NE(copy.get(), open.data());
  EXPECT_EQ(std::wstring_view(copy.get(), 3), std::wstring_view(L"ab\0", 3));
  EXPECT_EQ(open, L"ab");

  // Unlike the empty view, an empty string gives a real pointer to a single zero.
  const std::wstring empty;
  ASSERT_NE(terminateUtf16(empty).get(), nullptr);
  EXPECT_EQ(*terminateUtf16(empty).get(), L'\0');
}

TEST(Unicode, FromUtf16zStopsAtTheFirstZero) {
  EXPECT_EQ(fromUtf16z(nullptr), "");
  EXPECT_EQ(fromUtf16z(L""), "");
  const wchar_t units[] = {L'h', L'i', 0, L'x', 0};
  EXPECT_EQ(fromUtf16z(units), "hi");
}

}  // namespace

namespace {

TEST(Unicode, LossyConversionReplacesMalformedBytes) {
  // The invalid byte 0xFF becomes one U+FFFD between its neighbours.
  EXPECT_EQ(vetch::text::toUtf16Lossy("a\xFF" "b"), (std::wstring{L'a', wchar_t(0xFFFD), L'b'}));
  EXPECT_EQ(vetch::text::toUtf16Lossy("\xC3\xA4"), std::wstring{wchar_t(0xE4)});
}

}  // namespace
