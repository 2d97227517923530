/*
 * Table test of tollbrook::isSafeName, which decides whether a name may be used for a local file,
 * and tollbrook::printableName, which gives the form in which a name is shown. Each case gives the
 * name, whether it is safe, and its exact shown form.
 */
#include <gtest/gtest.h>

#include <string>

#include "tollbrook/SafeNames.h"

namespace {

using namespace std::string_literals;

TEST(SafeNames, WhatALocalFileMayBeNamedAndHowANameIsShown) {
  const struct {
    std::string name;
    bool safe;
    std::string shown;
  } cases[] = {
      {"a.txt", true, "a.txt"},
      {".hidden", true, ".hidden"},
      {"a..b", true, "a..b"},
      {" leading blank", true, " leading blank"},
      {"\xC3\xA4rger \xE2\x82\xAC", true, "\xC3\xA4rger \xE2\x82\xAC"},
      // Near the device names, but none of them.
      {"CONSOLE", true, "CONSOLE"},
      {"con_x.txt", true, "con_x.txt"},
      {"xnul", true, "xnul"},
      {"NULL.txt", true, "NULL.txt"},
      {"COM0", true, "COM0"},
      {"COM10", true, "COM10"},
      {"LPT", true, "LPT"},
      {"LPT1x.log", true, "LPT1x.log"},

      {"", false, ""},
      {".", false, "."},
      {"..", false, ".."},
      {"a/b", false, "a/b"},
      {"..\\up", false, "..\\up"},
      {"c:x", false, "c:x"},
      {"stream:", false, "stream:"},
      {"nul\0byte"s, false, "nul\\x00byte"},
      {"bell\x07", false, "bell\\x07"},
      {"tab\there", false, "tab\\x09here"},
      {"cr\r\nRETR x", false, "cr\\x0D\\x0ARETR x"},
      {"unit\x1F", false, "unit\\x1F"},
      {"del\x7F.txt", false, "del\\x7F.txt"},
      {"dot.", false, "dot."},
      {"blank ", false, "blank "},
      {"both. ", false, "both. "},
      {"CON", false, "CON"},
      {"con", false, "con"},
      {"Prn.txt", false, "Prn.txt"},
      {"AUX.tar.gz", false, "AUX.tar.gz"},
      {"nUl", false, "nUl"},
      {"COM1", false, "COM1"},
      {"com9.log", false, "com9.log"},
      {"LPT1", false, "LPT1"},
      {"lpt9.x", false, "lpt9.x"},
      {"NUL .txt", false, "NUL .txt"},
      {"com1   .log", false, "com1   .log"},
      {"CONIN$", false, "CONIN$"},
      {"conout$.txt", false, "conout$.txt"},
      {"COM\xC2\xB9", false, "COM\xC2\xB9"},
      {"lpt\xC2\xB3.txt", false, "lpt\xC2\xB3.txt"},
      {"COM\xC2\xB4", true, "COM\xC2\xB4"},
      // Not UTF-8: a Latin-1 name, a lone continuation byte, a cut sequence,
      // an over-long form and an encoded surrogate.
      {"\xE9t\xE9.txt", false, "\\xE9t\\xE9.txt"},
      {"a\x80" "b", false, "a\\x80b"},
      {"end\xE2\x82", false, "end\\xE2\\x82"},
      {"\xC0\xAF", false, "\\xC0\\xAF"},
      {"\xED\xA0\x80", false, "\\xED\\xA0\\x80"},
      {"\xF0\x9F\x98\x80.png", true, "\xF0\x9F\x98\x80.png"},
      // Legal names that are never shown as they are: C1 controls and a
      // right-to-left override, which would show this one as "evilexe.txt".
      {"evil\xE2\x80\xAEtxt.exe", true, "evil\\u{202E}txt.exe"},
      {"next\xC2\x85line.txt", true, "next\\u{0085}line.txt"},
      {"\xE2\x81\xA6isolated\xE2\x81\xA9", true, "\\u{2066}isolated\\u{2069}"},
  };
  // Both functions are checked for every case; PrintToString escapes the name so that a failure
  // message with control bytes stays readable.
  for (const auto& c : cases) {
    EXPECT_EQ(tollbrook::isSafeName(c.name), c.safe) << ::testing::PrintToString(c.name);
    EXPECT_EQ(tollbrook::printableName(c.name), c.shown) << ::testing::PrintToString(c.name);
  }
}

}  // namespace
