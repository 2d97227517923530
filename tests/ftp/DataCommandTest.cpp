/*
 * Tests FtpClient::runDataCommand against a scripted server. Each test scripts the server's side:
 * login, the passive offer, the command, the data connection and the replies. It then checks what
 * the sink received, the failure text and whether the failure counts as refused. It also checks
 * that the server script ran through with the expected command lines. Most tests loop over a table
 * of cases that share one script shape. The stall test's bounds assume a read time-out of about
 * one second when none is set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSession.h"
#include "platform/ftp/FtpClient.h"

namespace {

using namespace ftptest;
using platform::ftp::FtpClient;
using Lines = std::vector<std::string>;

// Besides the bytes, the test counts sink calls and keeps the largest block, so it can check that
// blocks stay bounded and that an empty transfer never calls the sink.
struct Received {
  std::string bytes;
  std::size_t blocks = 0;
  std::size_t largestBlock = 0;

  std::function<void(std::string_view)> sink() {
    // The sink captures this, so the Received must outlive every call of the sink; here it lives
    // through the whole runDataCommand call.
    return [this](std::string_view block) {
      bytes += block;
      ++blocks;
      largestBlock = std::max(largestBlock, block.size());
    };
  }
};

std::string manyBytes() {
  std::string bytes;
  // i % 251 cycles through 0 to 250, so every byte value below 251 appears. 100000 bytes in blocks
  // of at most 8192 take at least 13 sink calls.
  for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i % 251);  // NUL, CR and LF among them
  return bytes;
}

TEST(DataCommand, DeliversEveryBlockAsItComes) {
  struct Case {
    const char* name;
    std::string command;
    std::string argument;
    std::string line;
    std::string opening;
    std::string data;
    std::string finish;
  };
  // A 125 opening must be accepted like a 150, and a 420 final reply must count as completion.
  const Case cases[] = {
      {"many blocks", "MLSD", "", "MLSD", "150 Here it comes", manyBytes(), "226 Done"},
      {"argument after a blank", "LIST", "sub dir", "LIST sub dir", "125 Already open", "a\r\nb\r\n", "226 Done"},
      {"420 completes too", "RETR", "a.bin", "RETR a.bin", "150 Opening", "x", "420 Done anyway"},
      {"nothing to send", "RETR", "empty", "RETR empty", "150 Opening", "", "226 Done"},
  };
  for (const Case& c : cases) {
    ScriptedFtpServer server([&c](ScriptedSession& s) {
      acceptLogIn(s);
      offerPassive(s);
      s.expect(c.line);
      s.acceptData();
      s.reply(c.opening);
      s.sendData(c.data);
      s.closeData();
      s.reply(c.finish);
      acceptQuit(s);
    });
    FtpClient client;
    logIn(client, server);
    Received received;
    client.runDataCommand(c.command, c.argument, received.sink());
    // close sends the QUIT that acceptQuit expects, so the script can finish.
    client.close();
    // Comparing with == keeps the binary data out of the failure message, which prints only its
    // size.
    EXPECT_TRUE(received.bytes == c.data) << c.name << ": " << received.bytes.size() << " bytes";
    EXPECT_LE(received.largestBlock, 8192u) << c.name;
    // The sink is called at least once exactly when the data is non-empty.
    EXPECT_EQ(received.blocks == 0, c.data.empty()) << c.name;
    // finish gives an empty failure when every expectation of the script was met, together with
    // the command lines the server received.
    const ScriptResult result = server.finish();
    EXPECT_EQ(result.failure, "") << c.name;
    // The argument follows the command after one blank; with an empty argument the command is sent
    // bare.
    EXPECT_EQ(result.commands, (Lines{"USER anna\r\n", "PASS secret\r\n", "PASV\r\n", c.line + "\r\n", "QUIT\r\n"}))
        << c.name;
  }
}

// The data connection goes to the control connection's peer, at the port of
// the first run of six numbers in the PASV reply (of five when there is none
// of six), whatever else it says.
TEST(DataCommand, ConnectsToTheControlPeerAtThePortPasvNames) {
  struct Case {
    const char* name;
    std::function<void(ScriptedSession&)> offer;
  };
  const Case cases[] = {
      // The data listener is on 127.0.0.1 only: a client that went to the
      // named address would be refused at once, and no packet leaves the machine.
      {"another address", [](ScriptedSession& s) { offerPassive(s, "127.0.0.2"); }},
      // Blanks around the commas, and a second run on a later line, whose
      // port 1 has nobody listening.
      {"first run of a longer reply",
       [](ScriptedSession& s) {
         s.expect("PASV");
         std::string numbers = passiveNumbers("127.0.0.1", s.listenForData());
         // Each comma is widened to " , ", and the search resumes 3 past the comma so the inserted
         // text is not found again; "127,0" becomes "127 , 0".
         for (std::size_t comma = 0; (comma = numbers.find(',', comma)) != std::string::npos; comma += 3) {
           numbers.replace(comma, 1, " , ");
         }
         s.reply("227-Entering Passive Mode ( " + numbers + " )");
         s.reply("227 Or (127,0,0,1,0,1)");
       }},
      // The port's low byte left out, as some servers do when it is 0.
      {"five numbers",
       [](ScriptedSession& s) {
         s.expect("PASV");
         const std::uint16_t port = s.listenForDataAtRoundPort();
         // The round port's low byte is 0, so its high byte alone names it: port 51200 (0xC800) is
         // sent as 200.
         s.reply("227 Entering Passive Mode (127,0,0,1," + std::to_string(port >> 8) + ")");
       }},
  };
  for (const Case& c : cases) {
    ScriptedFtpServer server([&c](ScriptedSession& s) {
      acceptLogIn(s);
      c.offer(s);
      s.expect("LIST");
      s.acceptData();
      s.reply("150 Here it comes");
      s.sendData("listing");
      s.closeData();
      s.reply("226 Done");
      acceptQuit(s);
    });
    FtpClient client;
    logIn(client, server);
    Received received;
    // failureOf returns "(no failure)" when nothing is thrown, so a failed case reports its
    // message and the loop goes on to the next case.
    EXPECT_EQ(failureOf([&] { client.runDataCommand("LIST", "", received.sink()); }).message, "(no failure)")
        << c.name;
    client.close();
    EXPECT_EQ(received.bytes, "listing") << c.name;
    EXPECT_EQ(server.finish().failure, "") << c.name;
  }
}

// The server would not start the transfer: the caller may go on with
// another command on the same session.
TEST(DataCommand, RefusalsLeaveTheSessionInStep) {
  struct Case {
    const char* name;
    std::function<void(ScriptedSession&)> refuse;
    std::string failure;
  };
  const Case cases[] = {
      {"PASV rejected",
       [](ScriptedSession& s) {
         s.expect("PASV");
         s.reply("502 No passive mode here");
       },
       "No passive mode here"},
      {"PASV without address",
       [](ScriptedSession& s) {
         s.expect("PASV");
         // Unlike the other cases, whose texts come from the replies, this failure is the client's
         // own and carries the CLIENT: prefix.
         s.reply("227 Entering Passive Mode");
       },
       "CLIENT: Unable to parse address"},
      {"command rejected",
       [](ScriptedSession& s) {
         offerPassive(s);
         s.expect("MLSD");
         s.acceptData();
         s.reply("550 MLSD: Not understood");
         // The server accepted the data connection before refusing, so the client must close its
         // side of it before it can issue the next command.
         s.awaitDataClosed();
       },
       "MLSD: Not understood"},
  };
  for (const Case& c : cases) {
    ScriptedFtpServer server([&c](ScriptedSession& s) {
      acceptLogIn(s);
      c.refuse(s);
      acceptQuit(s);
    });
    FtpClient client;
    logIn(client, server);
    Received received;
    const Failure failure = failureOf([&] { client.runDataCommand("MLSD", "", received.sink()); });
    EXPECT_EQ(failure.message, c.failure) << c.name;
    // Every case here fails before the transfer starts, so each must count as refused.
    EXPECT_TRUE(failure.refused) << c.name;
    EXPECT_EQ(received.blocks, 0u) << c.name;
    client.close();
    EXPECT_EQ(server.finish().failure, "") << c.name;
  }
}

// Once the transfer has started its failure is no refusal, and the final
// reply is still read, so that the session stays in step.
TEST(DataCommand, FailuresAfterTheStart) {
  struct Case {
    const char* name;
    std::chrono::seconds timeout;
    std::function<void(ScriptedSession&)> transfer;
    std::string failure;
    std::string received;
  };
  const Case cases[] = {
      {"final reply not 226",
       1s,
       [](ScriptedSession& s) {
         s.reply("150 Opening");
         s.sendData("abc");
         s.closeData();
         // All the data arrives first, then the 451 final reply turns into "Bad finish".
         s.reply("451 Local error");
       },
       "Bad finish", "abc"},
      {"time-out 0 fails at the first wait",
       0s,
       [](ScriptedSession& s) {
         // The data is sent before the opening reply. With a time-out of 0 the client gives up at
         // its first wait and delivers nothing.
         s.sendData("abc");
         s.reply("150 Opening");
         s.awaitDataClosed();
         s.reply("226 Done");
       },
       "CLIENT: Timeout when reading data", ""},
  };
  for (const Case& c : cases) {
    ScriptedFtpServer server([&c](ScriptedSession& s) {
      acceptLogIn(s);
      offerPassive(s);
      s.expect("RETR a.bin");
      s.acceptData();
      c.transfer(s);
      acceptQuit(s);
    });
    FtpClient client;
    logIn(client, server);
    client.setTimeout(c.timeout);
    Received received;
    const auto start = std::chrono::steady_clock::now();
    const Failure failure = failureOf([&] { client.runDataCommand("RETR", "a.bin", received.sink()); });
    // Neither case may sit out a full time-out: the first has everything ready, and the second has
    // a time-out of 0.
    EXPECT_LT(elapsedSince(start), 500ms) << c.name;
    EXPECT_EQ(failure.message, c.failure) << c.name;
    EXPECT_FALSE(failure.refused) << c.name;
    EXPECT_EQ(received.bytes, c.received) << c.name;
    client.close();
    EXPECT_EQ(server.finish().failure, "") << c.name;
  }
}

TEST(DataCommand, StalledDataFailsOneTimeOutAfterTheLastBlock) {
  ScriptedFtpServer server([](ScriptedSession& s) {
    acceptLogIn(s);
    offerPassive(s);
    s.expect("RETR a.bin");
    s.acceptData();
    s.reply("150 Opening");
    s.sendData(std::string(1000, 'a'));
    // The server holds the connection open after 1000 bytes, until the client gives up and closes
    // it.
    s.awaitDataClosed();
    s.reply("426 Transfer aborted");
    acceptQuit(s);
  });
  FtpClient client;
  logIn(client, server);
  std::string received;
  std::chrono::steady_clock::time_point lastBlock;
  const Failure failure = failureOf([&] {
    client.runDataCommand("RETR", "a.bin", [&](std::string_view block) {
      received += block;
      lastBlock = std::chrono::steady_clock::now();
    });
  });
  // Timing starts from the last sink call, not from the start, so login and setup do not count.
  // The bounds leave slack around a one-second time-out.
  const auto waited = elapsedSince(lastBlock);
  EXPECT_EQ(failure.message, "CLIENT: Timeout when reading data");
  EXPECT_EQ(received, std::string(1000, 'a'));
  EXPECT_GE(waited, 950ms);
  EXPECT_LT(waited, 2500ms);
  client.close();
  EXPECT_EQ(server.finish().failure, "");
}

TEST(DataCommand, SlowButSteadyDataTakesLongerThanOneTimeOut) {
  ScriptedFtpServer server([](ScriptedSession& s) {
    acceptLogIn(s);
    offerPassive(s);
    s.expect("RETR a.bin");
    s.acceptData();
    s.reply("150 Opening");
    for (const char* part : {"a", "b", "c"}) {
      // Three pauses of 600 ms total 1800 ms, more than one time-out, but each gap is shorter. The
      // client must therefore restart its time-out with every block.
      s.pause(600ms);
      s.sendData(part);
    }
    s.closeData();
    s.reply("226 Done");
    acceptQuit(s);
  });
  FtpClient client;
  logIn(client, server);
  Received received;
  client.runDataCommand("RETR", "a.bin", received.sink());
  client.close();
  EXPECT_EQ(received.bytes, "abc");
  EXPECT_EQ(server.finish().failure, "");
}

TEST(DataCommand, ASinkFailurePassesThroughAndTheSessionGoesOn) {
  ScriptedFtpServer server([](ScriptedSession& s) {
    acceptLogIn(s);
    offerPassive(s);
    s.expect("RETR a.bin");
    s.acceptData();
    s.reply("150 Opening");
    s.sendData("abc");
    // After the sink throws, the client closes the data connection, and the server then sends its
    // 426 final reply.
    s.awaitDataClosed();
    s.reply("426 Transfer aborted");
    s.expect("NOOP");
    s.reply("200 In step");
    acceptQuit(s);
  });
  FtpClient client;
  logIn(client, server);
  // The sink's own exception must come through unchanged, not as a client failure.
  EXPECT_THROW(client.runDataCommand("RETR", "a.bin", [](std::string_view) { throw std::runtime_error("disk full"); }),
               std::runtime_error);
  // The NOOP answered with 200 shows that the client read the 426 before passing the exception on,
  // so the session is still in step.
  EXPECT_EQ(client.runCommand("NOOP", "", 200), "In step");
  client.close();
  EXPECT_EQ(server.finish().failure, "");
}

}  // namespace
