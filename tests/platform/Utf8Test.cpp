#include <gtest/gtest.h>

#include <string>

#include "platform/text/Utf8.h"

namespace {

using namespace std::string_literals;

// Every text that may move a terminal's cursor, end a line or a log record,
// or turn the text around is shown escaped; anything else is shown as it is.
TEST(Shown, EscapesWhatCouldForgeOrHideText) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain text, {} and \\ stay", "plain text, {} and \\ stay"},
      {"", ""},
      {"\xC3\xA4rger \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA4rger \xE2\x82\xAC \xF0\x9F\x98\x80"},
      // C0 and DEL, as bytes.
      {"a\r\nb", "a\\x0D\\x0Ab"},
      {"nul\0byte"s, "nul\\x00byte"},
      {"\x1B[2J\x07\t\x1F\x7F", "\\x1B[2J\\x07\\x09\\x1F\\x7F"},
      // C1 as code points: NEL, CSI, the last one; U+00A0 is none of them.
      {"a\xC2\x85" "b\xC2\x9B" "2J\xC2\x9F", "a\\u{0085}b\\u{009B}2J\\u{009F}"},
      {"\xC2\xA0", "\xC2\xA0"},
      // Directional embeddings, overrides and isolates; their neighbours stay.
      {"evil\xE2\x80\xAEtxt.exe", "evil\\u{202E}txt.exe"},
      {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", "\\u{202A}\\u{202B}\\u{202C}\\u{202D}"},
      {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", "\\u{2066}\\u{2067}\\u{2068}\\u{2069}"},
      {"\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA", "\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
      // The line and paragraph separators end a line in some viewers.
      {"a\xE2\x80\xA8" "b\xE2\x80\xA9", "a\\u{2028}b\\u{2029}"},
      // The directional marks reorder what is shown; the joiners beside them
      // and the Arabic semicolon before U+061C do not.
      {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "\\u{200E}\\u{200F}\\u{061C}"},
      {"\xE2\x80\x8C\xE2\x80\x8D\xD8\x9B", "\xE2\x80\x8C\xE2\x80\x8D\xD8\x9B"},
      // Bytes that are not UTF-8, as bytes: a lone C1 byte, Latin-1, a cut
      // sequence, an over-long form, an encoded surrogate.
      {"a\x9B" "b", "a\\x9Bb"},
      {"\xE9t\xE9", "\\xE9t\\xE9"},
      {"end\xE2\x80", "end\\xE2\\x80"},
      {"\xC0\x8A", "\\xC0\\x8A"},
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::text::shown(c.text), c.shown) << ::testing::PrintToString(c.text);
  }
}

TEST(CharacterCount, EveryByteOutsideACharacterCountsAsOne) {
  const struct {
    std::string text;
    std::size_t count;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", 3},
      {"\x80", 1},
      {"\x80\xBF\x80", 3},
      {"<\x80", 2},
      {"\xE2\x82", 2},
      {"\xE9t\xE9", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::text::characterCount(c.text), c.count) << ::testing::PrintToString(c.text);
  }
}

}  // namespace
