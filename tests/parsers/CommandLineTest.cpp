#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/args/CommandLine.h"

namespace {

std::string describe(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += "[" + argument + "]";
  return text;
}

TEST(CommandLine, FirstValueOfEachName) {
  struct Case {
    std::vector<std::string> arguments;
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {{"--local=C:\\data"}, "local", "C:\\data"},
      {{"--local:C:\\data"}, "local", "C:\\data"},
      // The name ends at whichever separator comes first.
      {{"--a:b=c"}, "a", "b=c"},
      {{"--a=b:c"}, "a", "b:c"},
      {{"--port", "2121"}, "port", "2121"},
      {{"--port"}, "port", ""},
      {{"--port="}, "port", ""},
      {{}, "port", ""},
      // Values accumulate; naming again keeps the earlier ones.
      {{"--port=2121", "--port=21"}, "port", "2121"},
      {{"--port", "2121", "21"}, "port", "2121"},
      {{"--port", "--port=5"}, "port", "5"},
      {{"--port=", "--port", "7"}, "port", "7"},
      // Names are case-sensitive.
      {{"--Port=2121"}, "port", ""},
      {{"--Port=2121"}, "Port", "2121"},
      // A single dash names one option per character; the value goes to the last.
      {{"-port=2121"}, "port", ""},
      {{"-port=2121"}, "t", "2121"},
      {{"-port=2121"}, "p", ""},
      {{"-ab", "v"}, "b", "v"},
      {{"-ab", "v"}, "a", ""},
      // A lone dash or double dash names nothing and is no value.
      {{"--x", "-", "--", "v"}, "x", "v"},
      // "---" has the longer prefix: the name is "-y".
      {{"---y=1"}, "-y", "1"},
      {{"---y=1"}, "y", ""},
      // A value with nothing named after "-" goes to the option named before.
      {{"--x", "-=v"}, "x", "v"},
      {{"--x", "-:v"}, "x", "v"},
      // Values before any option belong to the empty name, as does "--=v".
      {{"stray", "--host=h"}, "", "stray"},
      {{"stray", "--host=h"}, "host", "h"},
      {{"--=v"}, "", "v"},
      {{"--=v", "w"}, "", "v"},
      // An empty argument is an empty value, unlike "--port=", which is none.
      {{"--port", "", "2121"}, "port", ""},
      {{"--port=", "2121"}, "port", "2121"},
      {{"--host", "", "ftp.x"}, "host", ""},
      {{"", "stray"}, "", ""},
      // Texts after the value prefix are kept whole, dashes and blanks included.
      {{"--modified", "<-5"}, "modified", "<-5"},
      {{"--remote= /a b"}, "remote", " /a b"},
      {{"--include=a.txt|b.doc"}, "include", "a.txt|b.doc"},
  };
  for (const Case& c : cases) {
    platform::args::CommandLine line;
    line.parse(c.arguments);
    EXPECT_EQ(line.firstValue(c.name), c.expected) << describe(c.arguments) << " name: " << c.name;
  }
}

TEST(CommandLine, SecondParseAddsToTheFirst) {
  platform::args::CommandLine line;
  line.parse({"--port=1", "--host"});
  line.parse({"h", "--port=2"});
  EXPECT_EQ(line.firstValue("port"), "1");
  // A new parse starts without an option named last.
  EXPECT_EQ(line.firstValue("host"), "");
  EXPECT_EQ(line.firstValue(""), "h");
}

}  // namespace
