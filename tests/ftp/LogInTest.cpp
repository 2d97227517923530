/*
 * Drives FtpClient against ScriptedFtpServer, whose lambda plays the server's side of one control
 * connection: it queues replies with reply and checks incoming commands with expect. finish then
 * gives a failure text, empty when the script ran as written, and the raw command lines it
 * received. Each test logs in as anna with password secret, then checks what the client sends and
 * what it throws. failureOf turns a thrown failure into its message, or "(no failure)" when
 * nothing was thrown. The cases cover log-in reply codes, port and host checks, refused
 * connections, QUIT on close and on destruction, line-break refusal and reply text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSession.h"
#include "platform/ftp/FtpClient.h"
#include "vetch/sys/win32/Wrapper.h"

namespace {

using namespace ftptest;
using platform::ftp::FtpClient;
using Lines = std::vector<std::string>;

// The script's expect strings carry no line end, while result.commands holds each command as it
// went out, CRLF included. The blank in "/pub/a b" is sent as it stands.
TEST(LogIn, SendsExactlyUserPassCwdAndQuit) {
  ScriptedFtpServer server([](ScriptedSession& s) {
    acceptLogIn(s);
    s.expect("CWD /pub/a b");
    s.reply("250 Folder changed");
    acceptQuit(s);
  });
  FtpClient client;
  logIn(client, server);
  client.changeFolder("/pub/a b");
  client.close();
  const ScriptResult result = server.finish();
  EXPECT_EQ(result.failure, "");
  // The exact list shows nothing else was sent: no setup command between PASS and CWD, and nothing
  // after QUIT.
  EXPECT_EQ(result.commands, (Lines{"USER anna\r\n", "PASS secret\r\n", "CWD /pub/a b\r\n", "QUIT\r\n"}));
}

TEST(LogIn, ResolvesHostNames) {
  ScriptedFtpServer server([](ScriptedSession& s) {
    acceptLogIn(s);
    acceptQuit(s);
  });
  FtpClient client;
  useTestWaits(client);
  // connectAndLogin is called directly rather than through logIn, so the host can be a name that
  // must be resolved instead of a numeric address.
  client.connectAndLogin("localhost", "anna", "secret", server.port());
  client.close();
  EXPECT_EQ(server.finish().failure, "");
}

// Whatever the outcome, the session ends with QUIT: sent by close() after a
// success, by the client itself after a failed log-in.
TEST(LogIn, RepliesDecideTheOutcome) {
  // Empty strings switch parts of the script off, so one table covers a refusal at each step. The
  // expected failure is the reply's text with its code stripped, and the lines of a multi-line
  // reply are joined with "\n".
  struct Case {
    const char* name;
    std::string greeting;
    std::string userReply;  // empty: USER is not expected
    std::string passReply;  // empty: PASS is not expected
    std::string failure;    // empty: log-in succeeds
  };
  const Case cases[] = {
      {"password accepted", "220 Hello", "331 Password?", "230 Welcome", ""},
      {"password superfluous", "220 Hello", "331 Password?", "202 Not needed", ""},
      {"no password asked", "220 Hello", "230 Welcome", "", ""},
      {"wrong password", "220 Hello", "331 Password?", "530 Login incorrect.", "Login incorrect."},
      {"user refused", "220 Hello", "530 Not you", "", "Not you"},
      {"account asked", "220 Hello", "332 Account?", "", "Account?"},
      {"greeting refuses", "421 Too many users", "", "", "Too many users"},
      {"multi-line refusal", "220 Hello", "331 Password?", "530-Login incorrect.\r\n530 Try again.",
       "Login incorrect.\nTry again."},
  };
  for (const Case& c : cases) {
    ScriptedFtpServer server([&c](ScriptedSession& s) {
      s.reply(c.greeting);
      if (!c.userReply.empty()) {
        s.expect("USER anna");
        s.reply(c.userReply);
      }
      if (!c.passReply.empty()) {
        s.expect("PASS secret");
        s.reply(c.passReply);
      }
      // acceptQuit runs in every case, so a failed log-in must still end with QUIT, as the comment
      // above the test says.
      acceptQuit(s);
    });
    FtpClient client;
    const Failure failure = failureOf([&] { logIn(client, server); });
    EXPECT_EQ(failure.message, c.failure.empty() ? "(no failure)" : c.failure) << c.name;
    // After a failed log-in the connection is closed already: nothing more may go out.
    client.close();
    // A second close must also be a no-op, neither sending QUIT again nor throwing.
    client.close();
    EXPECT_EQ(server.finish().failure, "") << c.name;
  }
}

TEST(LogIn, PortsOutsideTheRangeFailBeforeConnecting) {
  // 0 and 65536 lie just outside 1..65535, and -1 checks that negatives are not wrapped into
  // range. The message must name the rejected port.
  for (const int port : {0, -1, 65536}) {
    FtpClient client;
    const Failure failure = failureOf([&] { client.connectAndLogin("127.0.0.1", "anna", "secret", port); });
    EXPECT_NE(failure.message.find(std::to_string(port)), std::string::npos) << failure.message;
  }
}

TEST(LogIn, AHostNameOfMalformedUtf8FailsAsAnFtpError) {
  FtpClient client;
  // Only checks that some failure is thrown instead of a crash or a connection; its text is not
  // fixed.
  EXPECT_NE(failureOf([&] { client.connectAndLogin("host\xC3", "anna", "secret", 21); }).message, "(no failure)");
}

TEST(LogIn, RefusedConnectionGivesTheSystemText) {
  FtpClient client;  // starts Winsock
  // A loopback port that was free a moment ago and has no listener now.
  std::uint16_t port = 0;
  {
    // Binding to port 0 with no listen lets the system pick a free loopback port that nobody
    // accepts on. getsockname reads the port back in network byte order, hence ntohs. The block
    // ends before the connect.
    ServerSocket probe(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    int length = sizeof address;
    getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  const Failure failure = failureOf([&] { client.connectAndLogin("127.0.0.1", "anna", "secret", port); });
  // The failure text is the system's own message for WSAECONNREFUSED, with nothing added.
  EXPECT_EQ(failure.message, vetch::sys::win32::systemMessage(WSAECONNREFUSED));
}

TEST(Close, SendsQuitAndIgnoresARejectedReply) {
  // A 500 reply to QUIT must not make close throw. awaitClosed confirms that the client drops the
  // connection afterwards.
  for (const char* quitReply : {"221 Goodbye", "500 Unknown command"}) {
    ScriptedFtpServer server([quitReply](ScriptedSession& s) {
      acceptLogIn(s);
      s.expect("QUIT");
      s.reply(quitReply);
      s.awaitClosed();
    });
    FtpClient client;
    logIn(client, server);
    EXPECT_EQ(failureOf([&] { client.close(); }).message, "(no failure)") << quitReply;
    EXPECT_EQ(server.finish().failure, "") << quitReply;
  }
}

TEST(Close, DestroyingAConnectedClientSendsQuit) {
  ScriptedFtpServer server([](ScriptedSession& s) {
    acceptLogIn(s);
    acceptQuit(s);
  });
  {
    // Leaving this block destroys the still-connected client, and the script's acceptQuit shows
    // that destruction sends QUIT.
    FtpClient client;
    logIn(client, server);
  }
  EXPECT_EQ(server.finish().failure, "");
}

TEST(Close, ANeverConnectedClientClosesQuietly) {
  FtpClient client;
  EXPECT_EQ(failureOf([&] { client.close(); }).message, "(no failure)");
  // Closing a never-connected client is silent, but a command fails with a message carrying the
  // "CLIENT: " prefix, which marks failures raised by the client rather than a server reply.
  EXPECT_EQ(failureOf([&] { client.changeFolder("x"); }).message, "CLIENT: Not connected");
}

TEST(Commands, ArgumentsWithLineBreaksAreRefusedUnsent) {
  ScriptedFtpServer server([](ScriptedSession& s) {
    acceptLogIn(s);
    s.expect("CWD ok");
    s.reply("250 Folder changed");
    acceptQuit(s);
  });
  FtpClient client;
  logIn(client, server);
  // CRLF, a bare LF and a bare CR are each refused. If "a\r\nDELE b" were sent, it would put a
  // second command on the wire. Both changeFolder and runDataCommand check before anything goes
  // out.
  for (const char* path : {"a\r\nDELE b", "a\nDELE b", "a\rb"}) {
    EXPECT_EQ(failureOf([&] { client.changeFolder(path); }).message, "CLIENT: Line break in a command refused");
    EXPECT_EQ(failureOf([&] { client.runDataCommand("RETR", path, [](std::string_view) {}); }).message,
              "CLIENT: Line break in a command refused");
  }
  // The session goes on as if nothing had been tried.
  client.changeFolder("ok");
  client.close();
  EXPECT_EQ(server.finish().failure, "");
}

TEST(Commands, RunCommandGivesTheReplyTextOrFailsWithIt) {
  ScriptedFtpServer server([](ScriptedSession& s) {
    acceptLogIn(s);
    s.expect("TYPE I");
    s.reply("200 Type set to I");
    s.expect("CWD missing");
    s.reply("550 missing: No such folder");
    acceptQuit(s);
  });
  FtpClient client;
  logIn(client, server);
  // The third argument is the expected reply code; on a match, runCommand returns the reply text
  // without the code.
  EXPECT_EQ(client.runCommand("TYPE", "I", 200), "Type set to I");
  // A 550 to CWD throws with the server's text alone, without the "CLIENT: " prefix.
  EXPECT_EQ(failureOf([&] { client.changeFolder("missing"); }).message, "missing: No such folder");
  client.close();
  EXPECT_EQ(server.finish().failure, "");
}

}  // namespace
