/*
 * Tests the text helpers. percentEncode passes letters, digits and a fixed set of marks, and
 * writes every other byte as % followed by two lowercase hex digits. split and splitLines cut a
 * view into pieces and keep the empty ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/text/Text.h"

namespace {

using platform::text::percentEncode;
using Pieces = std::vector<std::string_view>;

TEST(PercentEncode, EveryByteClass) {
  struct Case {
    std::string bytes;
    std::string encoded;
  };
  const Case cases[] = {
      {"", ""},
      {"AZaz09", "AZaz09"},
      {"!$'()*+,-./:;=@_~", "!$'()*+,-./:;=@_~"},
      {" \"#%&<>?", "%20%22%23%25%26%3c%3e%3f"},
      {"[]{}\\^`|", "%5b%5d%7b%7d%5c%5e%60%7c"},
      {std::string("\x00\x01\x09\x0a\x0d\x1f\x7f", 7), "%00%01%09%0a%0d%1f%7f"},
      // UTF-8 byte by byte, lowercase hexadecimal.
      {"\xC3\xA4\xE2\x82\xAC", "%c3%a4%e2%82%ac"},
      {"\x80\xFF", "%80%ff"},
      {"http://a.example/x y&z", "http://a.example/x%20y%26z"},
  };
  for (const Case& c : cases) EXPECT_EQ(percentEncode(c.bytes), c.encoded) << "bytes: " << c.bytes;
}

TEST(PercentEncode, OnlyLettersDigitsAndTheMarksPassEveryOtherByteIsItsCode) {
  int unchanged = 0;
  for (int value = 0; value < 256; ++value) {
    const std::string encoded = percentEncode(std::string(1, static_cast<char>(value)));
    if (encoded.size() == 1) {
      EXPECT_EQ(encoded[0], static_cast<char>(value));
      ++unchanged;
      continue;
    }
    ASSERT_EQ(encoded.size(), 3u) << "byte " << value;
    EXPECT_EQ(encoded[0], '%') << "byte " << value;
    // Reading the two digits as base 16 must give back the byte's value.
    EXPECT_EQ(std::stoi(encoded.substr(1), nullptr, 16), value);
    EXPECT_EQ(encoded.find_first_of("ABCDEF"), std::string::npos) << encoded;
  }
  // Letters of both cases, ten digits and the seventeen marks from the table above: 79 bytes pass
  // unchanged.
  EXPECT_EQ(unchanged, 26 + 26 + 10 + 17);
}

TEST(Split, EmptyFieldsCount) {
  struct Case {
    std::string_view text;
    Pieces fields;
  };
  // n separators give n+1 fields in each case, so empty text is one empty field and a trailing
  // separator adds one more.
  const Case cases[] = {
      {"", {""}},
      {":", {"", ""}},
      {"Rank:x:5", {"Rank", "x", "5"}},
      {"a::b:", {"a", "", "b", ""}},
      {"no separator", {"no separator"}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::text::split(c.text, ':'), c.fields) << "text: " << c.text;
}

TEST(SplitLines, CutsAtLineFeedsAndDropsTheCarriageReturnBeforeThem) {
  struct Case {
    std::string_view text;
    Pieces lines;
  };
  // Only a CR right before an LF is dropped, and a trailing LF yields a final empty line.
  const Case cases[] = {
      {"", {""}},
      {"one", {"one"}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b", ""}},
      {"a\r\r\nb", {"a\r", "b"}},
      {"a\rb\n\n", {"a\rb", "", ""}},
      // A CR with no LF after it is not a line end.
      {"a\r", {"a\r"}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::text::splitLines(c.text), c.lines) << "text: " << c.text;
}

}  // namespace
