/*
 * Checks how FtpClient reads control replies. A scripted server answers STAT with crafted bytes,
 * and the client must return the joined text or fail. After a good reply, a NOOP must get its own
 * answer, which shows exactly one reply was consumed. Slow or hostile replies must fail with a
 * client message and break the session, which expectBrokenSession then verifies.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TestSession.h"
#include "platform/ftp/FtpClient.h"

namespace {

using namespace ftptest;
using platform::ftp::FtpClient;

TEST(Replies, TextJoinsTheLinesOfAReply) {
  struct Case {
    const char* name;
    std::string reply;
    std::string text;
  };
  // Per these cases, the first line's code followed by any fourth character other than a blank
  // opens a multi-line reply. Only that code followed by a blank ends it. Lines with other codes,
  // "2110" or a bare "211-" stay as text. A leading "211-" is stripped, and so is one leading
  // blank.
  const Case cases[] = {
      {"one line", "211 One line\r\n", "One line"},
      {"empty text", "211 \r\n", ""},
      {"code alone", "211\r\n", ""},
      {"line feed alone", "211 Bare\n", "Bare"},
      {"code on every line", "211-First\r\n211-Second\r\n211 Last\r\n", "First\nSecond\nLast"},
      {"blank or nothing before further lines", "211-First\r\n Second\r\nThird\r\n  Fourth\r\n211 Last\r\n",
       "First\nSecond\nThird\n Fourth\nLast"},
      {"other fourth character opens", "211xFirst\r\n211 Last\r\n", "First\nLast"},
      {"other lines do not end it", "211-First\r\n226 Not the end\r\n2110 Nor this\r\n211-\r\n211 Last\r\n",
       "First\n226 Not the end\n2110 Nor this\n\nLast"},
  };
  for (const Case& c : cases) {
    ScriptedFtpServer server([&c](ScriptedSession& s) {
      acceptLogIn(s);
      s.expect("STAT");
      // The reply goes out raw, so cases can use a bare LF or odd continuation lines.
      s.send(c.reply);
      s.expect("NOOP");
      s.reply("200 In step");
      acceptQuit(s);
    });
    FtpClient client;
    logIn(client, server);
    EXPECT_EQ(client.runCommand("STAT", "", 211), c.text) << c.name;
    // The whole reply was taken: the next one belongs to the next command.
    EXPECT_EQ(client.runCommand("NOOP", "", 200), "In step") << c.name;
    client.close();
    EXPECT_EQ(server.finish().failure, "") << c.name;
  }
}

// A reply that breaks the session closes the control connection at once, with
// no QUIT, since any later reply could belong to the wrong command.
void expectBrokenSession(FtpClient& client, ScriptedFtpServer& server, const char* name) {
  // close after a broken session must not fail. The later "Not connected" shows that the
  // connection is already gone rather than left idle.
  client.close();
  EXPECT_EQ(failureOf([&] { client.changeFolder("x"); }).message, "CLIENT: Not connected") << name;
  EXPECT_EQ(server.finish().failure, "") << name;
}

TEST(Replies, AReplyMustBeCompleteWithinTheDeadline) {
  struct Case {
    const char* name;
    std::function<void(ScriptedSession&)> stall;
  };
  const Case cases[] = {
      {"silent", [](ScriptedSession& s) { s.awaitClosed(); }},
      {"silent after the first line",
       [](ScriptedSession& s) {
         s.send("211-First\r\n");
         s.awaitClosed();
       }},
      // Each line arrives in time, the reply as a whole does not.
      {"a line now and then", [](ScriptedSession& s) { s.repeatUntilClosed("211-More\r\n", 100ms); }},
  };
  for (const Case& c : cases) {
    ScriptedFtpServer server([&c](ScriptedSession& s) {
      acceptLogIn(s);
      s.expect("STAT");
      c.stall(s);
    });
    FtpClient client;
    logIn(client, server);
    // The deadline is set after log-in, so the log-in itself runs under the limit logIn chose.
    client.setReplyDeadline(300ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(failureOf([&] { client.runCommand("STAT", "", 211); }).message, "CLIENT: Timeout when reading reply")
        << c.name;
    const auto elapsed = elapsedSince(start);
    // The failure must come no earlier than the 300 ms deadline, allowing 10 ms for timer
    // granularity, and well before 1.5 s. So the deadline covers the whole reply rather than
    // restarting with each line, even when a line arrives every 100 ms.
    EXPECT_GE(elapsed, 290ms) << c.name;
    EXPECT_LT(elapsed, 1500ms) << c.name;
    expectBrokenSession(client, server, c.name);
  }
}

TEST(Replies, HostileRepliesFailTheOperation) {
  struct Case {
    const char* name;
    std::function<void(ScriptedSession&)> answer;
    std::string failure;
  };
  const Case cases[] = {
      {"endless line",
       [](ScriptedSession& s) {
         // The code and blank are followed by an endless run of x with no line end, so only the
         // line-length limit can stop the read.
         s.send("211 ");
         s.repeatUntilClosed(std::string(4096, 'x'), 0ms);
       },
       "CLIENT: Reply line too long"},
      {"endless reply",
       [](ScriptedSession& s) {
         s.send("211-Start\r\n");
         // Each line is complete but the reply never ends, so the limit on the reply's total
         // length has to stop it.
         s.repeatUntilClosed(std::string(60000, 'x') + "\r\n", 0ms);
       },
       "CLIENT: Reply too long"},
      {"no code",
       [](ScriptedSession& s) {
         s.send("Hello\r\n");
         s.awaitClosed();
       },
       "CLIENT: Malformed reply"},
      {"short code",
       [](ScriptedSession& s) {
         // Two digits are not a reply code.
         s.send("21 Hello\r\n");
         s.awaitClosed();
       },
       "CLIENT: Malformed reply"},
      {"connection closed", [](ScriptedSession&) {}, "CLIENT: Connection closed by the server"},
  };
  for (const Case& c : cases) {
    ScriptedFtpServer server([&c](ScriptedSession& s) {
      acceptLogIn(s);
      s.expect("STAT");
      c.answer(s);
    });
    FtpClient client;
    logIn(client, server);
    EXPECT_EQ(failureOf([&] { client.runCommand("STAT", "", 211); }).message, c.failure) << c.name;
    expectBrokenSession(client, server, c.name);
  }
}

}  // namespace
