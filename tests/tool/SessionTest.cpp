// Opening the FTP session against a real server: log-in, change of folder,
// and how each failure ends the run.

#include <gtest/gtest.h>

#include "tests/support/FtpServers.h"
#include "tests/tool/ToolRuns.h"

namespace {

using testsupport::FtpServer;
using testsupport::RunResult;
using testsupport::ServerKind;
using testsupport::TempFolder;
using testsupport::ToolFolder;
using tooltest::LogRecord;
using tooltest::logRecords;

// Each test gets a fresh remote folder holding an empty "pub", a pyftpdlib server serving it, and
// a tool folder. Members are built in declaration order, so the server starts only after remote_
// exists.
class Session : public ::testing::Test {
 protected:
  Session() { remote_.makeFolder("pub"); }

  // Logs in as "tester" with the given password on the local server and mirrors `remote` into the
  // tool folder itself. Extra options go after the fixed ones.
  RunResult runAs(const std::string& password, const std::string& remote, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {"--host=127.0.0.1",  "--port=" + std::to_string(server_.port()),
                                          "--username=tester", "--password=" + password,
                                          "--remote=" + remote, "--local=" + tool_.path()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return tool_.run(arguments);
  }

  // The settings block the tool prints when log-in fails. The password is masked as eight
  // asterisks, and the other options show their defaults. The blanks after the port and recurse
  // values are part of the expected text.
  std::string dump(const std::string& remote) const {
    return "host: '127.0.0.1'\nport: '" + std::to_string(server_.port()) +
           "' \nusername: 'tester'\npassword: '********'\nremotePath: '" + remote + "'\nlocalPath: '" + tool_.path() +
           "'\npassive: 'true'\ntimeout: '8'\nrecurse: 'false'        \ninclude: '[]'\nexclude: '[]'\ntest: 'false'\n";
  }

  TempFolder remote_{"remote-"};
  FtpServer server_{ServerKind::Pyftpdlib, remote_.path()};
  ToolFolder tool_{testsupport::tollbrookExePath()};
};

TEST_F(Session, LogInAndChangeOfFolder) {
  const RunResult run = runAs("secret", "/pub");
  // rfind from position 0 checks only that the output starts with the session lines. What follows
  // depends on the folder's content.
  EXPECT_EQ(run.output.rfind("Connecting 127.0.0.1 ...\r\nConnected to 127.0.0.1\r\ncd /pub\r\n", 0), 0u)
      << run.output;
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(run.exitCode, 0u);
}

TEST_F(Session, WrongPasswordShowsTheSettingsAndFailsTheRun) {
  const RunResult run = runAs("wrong", "/pub");
  EXPECT_EQ(run.output, "Connecting 127.0.0.1 ...\r\nConnect to 127.0.0.1 failed, please check the parameters:\r\n" +
                            dump("/pub") + "\r\ndownload failed: /pub\r\n");
  // The wrong password must appear nowhere in the output, because the dump masks it.
  EXPECT_EQ(run.output.find("wrong"), std::string::npos);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(logRecords(tool_), (std::vector<LogRecord>{{"Error", "download failed: /pub"}}));
  // A failed log-in still exits with 0 and still writes the shortcut files beside the tool.
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(tool_.readFile("Home.url").has_value());
}

TEST_F(Session, MissingRemoteFolderQuotesTheServersText) {
  const RunResult run = runAs("secret", "/pub/none");
  EXPECT_EQ(run.output,
            "Connecting 127.0.0.1 ...\r\nConnected to 127.0.0.1\r\n"
            "cd: /pub/none failed, No such file or directory.\r\ndownload failed: /pub/none\r\n");
  EXPECT_EQ(logRecords(tool_), (std::vector<LogRecord>{{"Error", "download failed: /pub/none"}}));
}

TEST_F(Session, InvalidOptionEndsTheRunBeforeAnyConnection) {
  // The bad timeout stops the run during argument parsing. The console and a message box show the
  // same text, and the shortcuts are still written.
  const RunResult run = runAs("secret", "/pub", {"--timeout=soon"});
  EXPECT_EQ(run.output, "Invalid timeout number: soon\r\n");
  EXPECT_EQ(run.boxes, (std::vector<testsupport::BoxSeen>{{"Arguments parse error", "Invalid timeout number: soon"}}));
  EXPECT_TRUE(tool_.readFile("Mirefield.url").has_value());
}

}  // namespace
