#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/ScriptedFtpServer.h"

namespace {

using namespace std::chrono_literals;
using ftptest::ScriptedFtpServer;
using ftptest::ScriptedSession;
using ftptest::ServerSocket;

ServerSocket connectTo(std::uint16_t port) {
  ServerSocket socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  const DWORD timeoutMs = 5000;
  setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof timeoutMs);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) socket.reset();
  return socket;
}

// A client that stopped reading but keeps the connection is no client that
// has gone: the script must not pass for it.
TEST(ScriptedServer, RepeatingEndsOnlyWhenTheClientCloses) {
  struct Case {
    const char* name;
    bool reads;  // else the client reads nothing until the script has ended
    bool passes;
  };
  const Case cases[] = {{"client reads, then closes", true, true}, {"client stops reading", false, false}};
  for (const Case& c : cases) {
    ScriptedFtpServer server([](ScriptedSession& s) { s.repeatUntilClosed(std::string(65536, 'x'), 0ms); });
    ServerSocket client = connectTo(server.port());
    ASSERT_TRUE(client) << c.name;
    if (c.reads) {
      char chunk[4096];
      EXPECT_GT(recv(client.get(), chunk, sizeof chunk, 0), 0) << c.name;
      client.reset();
    }
    const std::string failure = server.finish().failure;
    EXPECT_EQ(failure.empty(), c.passes) << c.name << ": " << failure;
  }
}

}  // namespace
