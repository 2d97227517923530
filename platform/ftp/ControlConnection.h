#pragma once
// The control connection of an FTP session: command lines out, replies in.

#include <chrono>
#include <string>
#include <string_view>

#include "platform/ftp/Socket.h"

namespace platform::ftp {

struct Reply {
  int code = 0;
  /// The first line after the code and its separator; each further line
  /// after a "\n", less a leading code and separator or one leading blank.
  std::string text;
};

/// The command word, each non-empty argument after one blank, then CR LF.
/// Throws FtpError when the line would hold another CR or LF, since the
/// server would read the rest as a command of its own.
std::string commandLine(std::string_view command, std::string_view argument);

/// Owns the socket of the control connection. Any failure of sending or
/// receiving leaves the session out of step, so the connection then closes
/// itself before it throws.
class ControlConnection {
 public:
  ControlConnection() = default;
  explicit ControlConnection(Socket socket);

  bool isOpen() const { return static_cast<bool>(socket_); }
  /// Sends a line made by commandLine().
  void send(std::string_view line);
  /// The next reply, which must be complete within `deadline` from now.
  Reply receive(std::chrono::milliseconds deadline);
  /// Closes the socket without a word to the server.
  void close() {
    socket_.reset();
    pending_.clear();
    receiveBound_ = std::chrono::milliseconds(0);
  }

 private:
  using Clock = std::chrono::steady_clock;

  std::string receiveLine(Clock::time_point end);
  void receiveMore(Clock::time_point end);
  [[noreturn]] void fail(std::string message);

  Socket socket_;
  std::string pending_;  // received bytes not yet handed out as lines
  // The receive time-out now set on the socket; 0 before the first.
  std::chrono::milliseconds receiveBound_{0};
};

}  // namespace platform::ftp
