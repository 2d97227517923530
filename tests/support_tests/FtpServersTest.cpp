/*
 * Starts each kind of test FTP server on a temporary root, logs in over a raw loopback control
 * connection, and then checks that a server which cannot start fails quickly with its log in the
 * exception. connectTo opens the TCP socket with a bounded receive. Control sends CRLF-ended
 * commands and gathers reply lines in its pending buffer. WinsockSession is built before any
 * socket, so Winsock is started for every call the test makes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "tests/support/FtpServers.h"
#include "tests/support/TempFolder.h"
#include "vetch/core/Exception.h"
#include "vetch/sys/win32/Resource.h"
#include "vetch/sys/win32/Windows.h"

namespace {

using testsupport::FtpServer;
using testsupport::ServerKind;
using testsupport::TempFolder;
using UniqueSocket = vetch::sys::win32::UniqueResource<SOCKET, closesocket, -1>;

// Pairs WSAStartup with WSACleanup, and cleans up only when the start succeeded, so a failed start
// is never followed by a cleanup call.
class WinsockSession {
 public:
  WinsockSession() {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~WinsockSession() {
    if (started_) WSACleanup();
  }
  bool started() const { return started_; }

 private:
  bool started_ = false;
};

// Gives an empty socket when the connection is refused, so callers can test the result as a bool.
UniqueSocket connectTo(int port) {
  UniqueSocket socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  const DWORD timeoutMs = 5000;
  // With the 5000 ms receive time-out, a silent server makes recv fail instead of blocking the
  // test for ever.
  setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof timeoutMs);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Resetting on failure is what makes the check after the server's scope see "nothing listens
  // here".
  if (connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) socket.reset();
  return socket;
}

// The control connection of an FTP session; every wait is bounded by the
// socket's receive time-out.
class Control {
 public:
  explicit Control(int port) : socket_(connectTo(port)) {}
  bool connected() const { return static_cast<bool>(socket_); }

  // The last line of the next reply (a multi-line reply ends with a line
  // "NNN text"); empty when none comes.
  std::string reply() {
    // Bytes after the returned line stay in pending_ for the next call. For example, with
    // "220-Hi\r\n220 Ready\r\n" buffered, "220-Hi" has '-' at index 3 and is dropped, and "220
    // Ready" is returned.
    for (;;) {
      const size_t end = pending_.find("\r\n");
      if (end != std::string::npos) {
        const std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 2);
        if (line.size() >= 4 && line[3] == ' ') return line;
        continue;
      }
      char buffer[1024];
      const int got = recv(socket_.get(), buffer, sizeof buffer, 0);
      // A closed connection (0) or an error or time-out (negative) gives an empty string, so the
      // caller's prefix check fails instead of waiting.
      if (got <= 0) return {};
      pending_.append(buffer, got);
    }
  }

  std::string command(std::string_view line) {
    const std::string sent = std::string(line) + "\r\n";
    // A partial send returns empty without reading, so the next reply is not taken as this
    // command's answer.
    if (send(socket_.get(), sent.data(), static_cast<int>(sent.size()), 0) != static_cast<int>(sent.size())) return {};
    return reply();
  }

 private:
  UniqueSocket socket_;
  std::string pending_;
};

// userReply is the code expected after USER: 331 asks for a password, and 230 means already logged
// in, so no PASS is sent.
struct ServerCase {
  ServerKind kind;
  const char* user;
  const char* userReply;
  const char* password;  // null: the server does not ask for one
};

TEST(FtpServer, ServesTheRootToItsUsersAndStopsWithItsOwner) {
  const ServerCase cases[] = {
      {ServerKind::Pyftpdlib, "tester", "331", "secret"},
      {ServerKind::Pyftpdlib, "anonymous", "331", "guest@example.org"},
      {ServerKind::Vsftpd, "anonymous", "230", nullptr},
  };
  const WinsockSession winsock;
  ASSERT_TRUE(winsock.started());
  // The prefix holds bytes outside ASCII, so the server is given a root path that needs more than
  // ASCII to name.
  const TempFolder root("ftp-root-\xC3\xA4-");
  root.writeFile("hello.txt", "hello");
  for (const ServerCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.kind == ServerKind::Pyftpdlib ? "pyftpdlib " : "vsftpd ") << c.user);
    int port = 0;
    {
      // The server lives only in this block; port is kept outside it so the same port can be
      // probed after destruction.
      const FtpServer server(c.kind, root.path());
      port = server.port();
      ASSERT_GT(port, 0);
      Control ftp(port);
      ASSERT_TRUE(ftp.connected());
      EXPECT_EQ(ftp.reply().substr(0, 4), "220 ");
      EXPECT_EQ(ftp.command(std::string("USER ") + c.user).substr(0, 4), std::string(c.userReply) + " ");
      if (c.password) {
        EXPECT_EQ(ftp.command(std::string("PASS ") + c.password).substr(0, 4), "230 ");
      }
      EXPECT_EQ(ftp.command("TYPE I").substr(0, 4), "200 ");
      // Compared whole: the reply text must be exactly 5, the byte count of "hello" written into
      // the root.
      EXPECT_EQ(ftp.command("SIZE hello.txt"), "213 5") << "the file must come from the given root";
      EXPECT_EQ(ftp.command("QUIT").substr(0, 4), "221 ");
    }
    EXPECT_FALSE(connectTo(port)) << "the server must be gone once its owner is";
  }
}

TEST(FtpServer, AServerThatCannotStartRaisesItsLogAtOnce) {
  const TempFolder parent("ftp-root-");
  const auto start = std::chrono::steady_clock::now();
  try {
    // The root is a name inside parent that was never created, so the start is expected to throw.
    const FtpServer server(ServerKind::Pyftpdlib, parent.path() + "missing");
    FAIL() << "started on port " << server.port();
  } catch (const vetch::core::Exception& e) {
    EXPECT_NE(e.message().find("did not start"), std::string::npos) << e.message();
    EXPECT_NE(e.message().find("missing"), std::string::npos) << "the log tells why: " << e.message();
  }
  // The ten-second bound covers the whole failed start, so a start that waits out a long time-out
  // before raising fails here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
