/*
 * Tests for Downloader::printSettings that check its console text byte for byte. Each test sets
 * fields on a fresh Downloader, captures what is printed, and compares or searches that text. One
 * test reaches the dump through a failed connect() instead of printing it directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/tollbrook/InProcess.h"
#include "tollbrook/Downloader.h"

namespace {

using tollbrook::Downloader;

// The capture is created before printSettings runs and read after it, so the returned text holds
// only what that call printed.
std::string dumpOf(const Downloader& downloader) {
  intool::CapturedOutput output;
  downloader.printSettings();
  return output.text();
}

TEST(PrintSettings, ExactBytesWithTheBlanksAndTheEmptyLineAfter) {
  Downloader downloader;
  downloader.host = "ftp.example.org";
  downloader.port = 2121;
  downloader.username = "anna";
  downloader.password = "s3cret-password";
  downloader.remotePath = "/pub";
  downloader.localPath = "C:\\dl\\";
  downloader.passive = false;
  downloader.recurse = true;
  downloader.include = {"a.txt", "b.doc"};
  downloader.test = true;
  // timeout is static and so shared by every Downloader; it is set to 8 at the end so that later
  // tests do not see 30.
  Downloader::timeout = 30;
  // The password always shows as eight asterisks. The port and recurse lines end in blanks. Lists
  // print as "[a, b]", and the dump ends "\n\r\n".
  EXPECT_EQ(dumpOf(downloader),
            "host: 'ftp.example.org'\nport: '2121' \nusername: 'anna'\npassword: '********'\nremotePath: '/pub'\n"
            "localPath: 'C:\\dl\\'\npassive: 'false'\ntimeout: '30'\nrecurse: 'true'        \n"
            "include: '[a.txt, b.doc]'\nexclude: '[]'\ntest: 'true'\n\r\n");
  Downloader::timeout = 8;
}

// Nothing is sent for a port outside 1 to 65535; the dump shows it as given,
// however large.
TEST(PrintSettings, APortThatCannotBeConnectedToIsShownAsGiven) {
  // The ports are zero, one above 65535, 2^31 and the largest uint32, which shows the field holds
  // any 32-bit value.
  for (const std::uint32_t port : {0u, 65536u, 2147483648u, 4294967295u}) {
    Downloader downloader;
    downloader.host = "127.0.0.1";
    downloader.port = port;
    intool::CapturedOutput output;
    EXPECT_FALSE(downloader.connect());
    const std::string printed = output.text();
    // rfind with position 0 only matches at the start, so this checks that the output begins with
    // the connect lines followed by the dump's host and port lines.
    EXPECT_EQ(printed.rfind("Connecting 127.0.0.1 ...\r\nConnect to 127.0.0.1 failed, please check the parameters:\r\n"
                            "host: '127.0.0.1'\nport: '" + std::to_string(port) + "' \n", 0),
              0u)
        << printed;
  }
}

TEST(PrintSettings, PatternListsAndPasswordMask) {
  struct Case {
    std::vector<std::string> include;
    std::string password;
    std::string includeLine;
  };
  // Cases: an empty list gives "[]", two empty names give "[, ]", and blanks inside names are
  // kept.
  const Case cases[] = {
      {{}, "x", "include: '[]'\n"},
      {{"", ""}, "", "include: '[, ]'\n"},
      {{" a ", "*.txt"}, "{}", "include: '[ a , *.txt]'\n"},
  };
  for (const Case& c : cases) {
    Downloader downloader;
    downloader.include = c.include;
    downloader.password = c.password;
    const std::string dump = dumpOf(downloader);
    EXPECT_NE(dump.find(c.includeLine), std::string::npos) << dump;
    EXPECT_NE(dump.find("password: '********'\n"), std::string::npos) << dump;
    // With an empty password the search text would be "''", which tells nothing about masking.
    if (!c.password.empty()) {
      EXPECT_EQ(dump.find("'" + c.password + "'"), std::string::npos) << dump;
    }
  }
}

}  // namespace
