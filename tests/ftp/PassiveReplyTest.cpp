#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ftp/PassiveReply.h"

namespace {

TEST(PassivePort, ReadsTheFirstRunOfNumbers) {
  struct Case {
    std::string text;
    std::optional<int> port;
  };
  const Case cases[] = {
      {"Entering Passive Mode (127,0,0,1,4,1)", 1025},
      {"Entering Passive Mode (127, 0,  0,\t1, 4, 1).", 1025},
      {"=10,1,2,3,255,255", 65535},
      {"127,0,0,1,4", 1024},
      {"Entering Passive Mode (127,0,0,1,4)", 1024},
      {"(127,0,0,1,4,)", 1024},
      {"127,0,0,1,4,1,9", 1025},
      {"Entering Passive Mode (127,0,0,1)", std::nullopt},
      {"Entering Passive Mode", std::nullopt},
      {"", std::nullopt},
      // The first run of at least five numbers counts, wherever it begins;
      // a run ends where the commas end.
      {"Mode 2 (127,0,0,1,4,1)", 1025},
      {"227 1,2 then (127,0,0,1,4,1)", 1025},
      {"127 ,0,0,1,4,1", 256},
      {"127,0,0,1,256,1", std::nullopt},
      {"(256,0,0,1,4,1)", 256},
      {"127,0,0,1,4,99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<std::uint16_t> port = platform::ftp::passivePort(c.text);
    EXPECT_EQ(port ? std::optional<int>(*port) : std::nullopt, c.port) << "text: " << c.text;
  }
}

}  // namespace
