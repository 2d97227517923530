/*
 * Builds command lines and reads FTP replies from one owned socket. Received bytes collect in
 * pending_ until a line feed completes a line. receive() joins lines into one Reply until a line
 * with the first line's code followed by a blank, or by nothing, ends it. Each read stays within
 * one overall deadline per reply, and every failure goes through fail(), which closes the
 * connection before throwing.
 */
#include "platform/ftp/ControlConnection.h"

#include <utility>

#include "platform/ftp/FtpError.h"

namespace platform::ftp {

namespace {

// Generous bounds that keep a hostile server from exhausting memory.
constexpr std::size_t kMaxLine = 64 * 1024;
// Counts the joined reply text, separators included.
constexpr std::size_t kMaxReply = 1024 * 1024;
constexpr std::size_t kReceiveChunk = 4096;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool startsWithCode(std::string_view line) {
  return line.size() >= 3 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]);
}

// "220 ready" and a bare "220" end the reply; "220-" and lines with other codes do not.
bool endsReply(std::string_view line, std::string_view code) {
  return line.starts_with(code) && (line.size() == 3 || line[3] == ' ');
}

// "220-more" and "220 more" both give "more"; " more" gives "more"; anything else is kept whole.
std::string_view continuation(std::string_view line, std::string_view code) {
  if (line.starts_with(code) && line.size() > 3 && (line[3] == '-' || line[3] == ' ')) return line.substr(4);
  if (line.starts_with(' ')) return line.substr(1);
  return line;
}

}  // namespace

std::string commandLine(std::string_view command, std::string_view argument) {
  std::string line(command);
  if (!argument.empty()) {
    line += ' ';
    line += argument;
  }
  // Checked after the argument is joined, so a CR or LF in either part is refused.
  if (line.find_first_of("\r\n") != std::string::npos) {
    throw FtpError("CLIENT: Line break in a command refused");
  }
  line += "\r\n";
  return line;
}

ControlConnection::ControlConnection(Socket socket) : socket_(std::move(socket)) {}

void ControlConnection::send(std::string_view line) {
  if (!socket_) throw FtpError("CLIENT: Not connected");
  try {
    sendAll(socket_.get(), line);
  } catch (const FtpError&) {
    close();
    throw;
  }
}

Reply ControlConnection::receive(std::chrono::milliseconds deadline) {
  if (!socket_) throw FtpError("CLIENT: Not connected");
  const Clock::time_point end = Clock::now() + deadline;
  std::string line = receiveLine(end);
  if (!startsWithCode(line)) fail("CLIENT: Malformed reply");
  const std::string code = line.substr(0, 3);
  // The code is three digits, so stoi cannot fail; a line of exactly three characters gives empty
  // text.
  Reply reply{std::stoi(code), line.size() > 3 ? line.substr(4) : std::string()};
  while (!endsReply(line, code)) {
    line = receiveLine(end);
    const std::string_view more = continuation(line, code);
    if (reply.text.size() + 1 + more.size() > kMaxReply) fail("CLIENT: Reply too long");
    reply.text += '\n';
    reply.text += more;
  }
  return reply;
}

std::string ControlConnection::receiveLine(Clock::time_point end) {
  std::size_t lineFeed;
  while ((lineFeed = pending_.find('\n')) == std::string::npos) {
    // Bounds the buffer while no line feed has arrived yet; the check after the loop bounds a line
    // whose end arrived in the same chunk.
    if (pending_.size() > kMaxLine) fail("CLIENT: Reply line too long");
    receiveMore(end);
  }
  if (lineFeed > kMaxLine) fail("CLIENT: Reply line too long");
  std::string line = pending_.substr(0, lineFeed);
  pending_.erase(0, lineFeed + 1);
  // A bare line feed is accepted as a line end too.
  if (line.ends_with('\r')) line.pop_back();
  return line;
}

void ControlConnection::receiveMore(Clock::time_point end) {
  // Rounding up turns a fraction of a millisecond left into 1 ms, so only a deadline that has
  // truly passed reads as 0 or less.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
  if (left.count() <= 0) fail("CLIENT: Timeout when reading reply");
  // The bound lives in the socket, so a reply that comes at once costs one
  // recv(); it is set anew only when the time left differs from it, that
  // is within a slow reply and at the first reply after one.
  if (left != receiveBound_) {
    try {
      setReceiveTimeout(socket_.get(), left);
    } catch (const FtpError& failure) {
      // Routed through fail() so that the connection closes as on any other receive failure.
      fail(failure.message());
    }
    receiveBound_ = left;
  }
  char chunk[kReceiveChunk];
  const int received = recv(socket_.get(), chunk, sizeof chunk, 0);
  if (received == SOCKET_ERROR) {
    const int error = WSAGetLastError();
    fail(error == WSAETIMEDOUT ? "CLIENT: Timeout when reading reply" : socketErrorText(error));
  }
  // recv() returns 0 when the server has closed the connection.
  if (received == 0) fail("CLIENT: Connection closed by the server");
  pending_.append(chunk, static_cast<std::size_t>(received));
}

void ControlConnection::fail(std::string message) {
  close();
  throw FtpError(std::move(message));
}

}  // namespace platform::ftp
