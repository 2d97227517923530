#pragma once
// An FTP server for tests that plays a script written as plain code: one
// client, served by a thread of the test process on 127.0.0.1. Every wait
// is bounded, so a client that falls silent fails the script instead of
// hanging the test.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "vetch/sys/win32/Resource.h"
#include "vetch/sys/win32/Windows.h"

namespace ftptest {

using ServerSocket = vetch::sys::win32::UniqueResource<SOCKET, closesocket, -1>;

/// The server's side of the session, driven by the script. A step that
/// cannot be done (wrong command, nobody connects, a wait that runs out)
/// throws and so ends the script.
class ScriptedSession {
 public:
  explicit ScriptedSession(ServerSocket control);

  /// Sends the line and CR LF on the control connection.
  void reply(std::string_view line);
  /// Sends the bytes as they are on the control connection.
  void send(std::string_view bytes);
  /// Reads the next command line, which must be `command` plus CR LF.
  void expect(std::string_view command);
  /// Reads the next command line and gives it without its line end.
  std::string nextCommand();
  /// Greets with 220 and accepts USER and PASS with the given texts.
  void logIn(std::string_view user, std::string_view password);
  /// Sends nothing until the client closes the control connection; a
  /// command arriving instead fails the script.
  void awaitClosed();
  /// Sends the bytes again and again, `every` apart, until the client
  /// closes the control connection; a command arriving instead, or a client
  /// that stops reading without closing, fails the script.
  void repeatUntilClosed(std::string_view bytes, std::chrono::milliseconds every);
  /// Sends nothing for that long.
  void pause(std::chrono::milliseconds duration);

  /// Listens for a data connection on 127.0.0.1 and gives the port.
  std::uint16_t listenForData();
  /// The same at a port whose low byte is 0, which a PASV reply can name
  /// with five numbers.
  std::uint16_t listenForDataAtRoundPort();
  void acceptData();
  void sendData(std::string_view bytes);
  /// Closes the data connection in order (the client reads its end).
  void closeData();
  /// Sends nothing until the client closes the data connection.
  void awaitDataClosed();

  const std::vector<std::string>& commands() const { return commands_; }

 private:
  std::string receiveLine();

  ServerSocket control_;
  ServerSocket dataListener_;
  ServerSocket data_;
  std::string pending_;
  std::vector<std::string> commands_;
};

struct ScriptResult {
  std::string failure;                // empty when the script ran to its end
  std::vector<std::string> commands;  // each command line received, CR LF included
};

class ScriptedFtpServer {
 public:
  using Script = std::function<void(ScriptedSession&)>;

  /// Listens at once; the script runs when the first client connects.
  explicit ScriptedFtpServer(Script script);
  ~ScriptedFtpServer();
  ScriptedFtpServer(const ScriptedFtpServer&) = delete;
  ScriptedFtpServer& operator=(const ScriptedFtpServer&) = delete;

  std::uint16_t port() const { return port_; }
  /// Waits for the script to end; call once.
  ScriptResult finish();

 private:
  void serve(Script script);

  ServerSocket listener_;
  std::uint16_t port_ = 0;
  ScriptResult result_;
  std::thread thread_;
};

/// "h1,h2,h3,h4,p1,p2" of a PASV reply for that address and port.
std::string passiveNumbers(std::string_view address, std::uint16_t port);

/// Answers PASV with a data port on 127.0.0.1, naming `address` in the reply.
void offerPassive(ScriptedSession& session, std::string_view address = "127.0.0.1");

/// The server's side of a client's close: QUIT, 221, then the client hangs up.
void acceptQuit(ScriptedSession& session);

}  // namespace ftptest
