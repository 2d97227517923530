#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ftp/PassiveReply.h"

namespace {

TEST(PassivePort, ReadsTheFirstRunOfSixNumbersElseOfFive) {
  struct Case {
    std::string text;
    std::optional<int> port;
  };
  const Case cases[] = {
      {"Entering Passive Mode (127,0,0,1,4,1)", 1025},
      {"Entering Passive Mode (127, 0,  0,\t1, 4, 1).", 1025},
      {"=10,1,2,3,255,255", 65535},
      {"127,0,0,1,4,1,9", 1025},
      // Blanks may stand before a comma too.
      {"127 ,0,0,1,4,1", 1025},
      {"( 127 , 0 , 0 , 1 , 4 , 1 )", 1025},
      // A run of fewer numbers, or with one above 255, is passed over whole;
      // the scan never restarts inside it.
      {"Mode 2 (127,0,0,1,4,1)", 1025},
      {"227 1,2 then (127,0,0,1,4,1)", 1025},
      {"(256,0,0,1,4,1)", std::nullopt},
      {"(256,0,0,1,4,1,7)", std::nullopt},
      {"1,2,3,4,5,999 then (127,0,0,1,4,1)", 1025},
      {"127,0,0,1,256,1", std::nullopt},
      {"127,0,0,1,4,99999999999999999999", std::nullopt},
      // The sixth number may be missing: the port's low byte is then 0. A
      // run of six wins over a run of five, wherever each stands.
      {"127,0,0,1,4", 1024},
      {"Entering Passive Mode (127,0,0,1,4)", 1024},
      {"(127,0,0,1,4,)", 1024},
      {"(127,0,0,1,4) or (127,0,0,1,9,9)", 2313},
      {"1,2,3,4,5 then 6,7,8,9,10", 1280},
      {"(127,0,0,1,256) then (127,0,0,1,4)", 1024},
      {"(127,0,0,1,4,256) then (127,0,0,1,9)", 2304},
      {"(127,0,0,1,4,256)", std::nullopt},
      // Fewer than five numbers are no address.
      {"Entering Passive Mode (127,0,0,1)", std::nullopt},
      {"1,2,3,4 and 5", std::nullopt},
      {"Entering Passive Mode", std::nullopt},
      {"", std::nullopt},
      // The lines of a longer reply: the first run that fits, on any line; a
      // run does not go on across a line break.
      {"Entering Passive Mode (127,0,0,1,4,1)\nor (127,0,0,1,9,9)", 1025},
      {"Ports 10,20\nEntering Passive Mode (127,0,0,1,4,1)", 1025},
      {"Entering Passive Mode (127,0,0,1,\n4,1)", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<std::uint16_t> port = platform::ftp::passivePort(c.text);
    EXPECT_EQ(port ? std::optional<int>(*port) : std::nullopt, c.port) << "text: " << c.text;
  }
}

}  // namespace
