#include "tests/support/ScriptedFtpServer.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace ftptest {

namespace {

// How long the server waits for the client at any one step.
constexpr std::chrono::milliseconds kPatience{5000};

[[noreturn]] void broken(const std::string& what) { throw std::runtime_error(what); }

[[noreturn]] void socketFailed(const char* call) {
  broken(std::string(call) + " failed with " + std::to_string(WSAGetLastError()));
}

// True when the socket can be read (or accepted from) within the time.
bool waitReadable(SOCKET socket, std::chrono::milliseconds time) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(socket, &readable);
  timeval wait{static_cast<long>(time.count() / 1000), static_cast<long>(time.count() % 1000 * 1000)};
  const int ready = select(0, &readable, nullptr, nullptr, &wait);
  if (ready == SOCKET_ERROR) socketFailed("select");
  return ready == 1;
}

// Listens at `port`, or at a free port the system picks when it is 0, and
// gives the port; an empty socket when the port asked for is taken.
ServerSocket listenOnLoopback(std::uint16_t& port) {
  ServerSocket listener(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (!listener) socketFailed("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == SOCKET_ERROR) {
    if (port != 0 && (WSAGetLastError() == WSAEADDRINUSE || WSAGetLastError() == WSAEACCES)) return {};
    socketFailed("bind");
  }
  if (listen(listener.get(), 1) == SOCKET_ERROR) socketFailed("listen");
  int length = sizeof address;
  getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return listener;
}

ServerSocket acceptOne(SOCKET listener, const char* what) {
  if (!waitReadable(listener, kPatience)) broken(std::string("no ") + what + " connection came");
  // Should the connection that select() saw be gone after all, accept()
  // fails at once instead of waiting for another; the accepted socket is
  // made blocking again.
  u_long mode = 1;
  ioctlsocket(listener, FIONBIO, &mode);
  ServerSocket accepted(accept(listener, nullptr, nullptr));
  if (!accepted) socketFailed("accept");
  mode = 0;
  ioctlsocket(accepted.get(), FIONBIO, &mode);
  // A client that stops reading must not block the server for ever.
  const DWORD patience = static_cast<DWORD>(kPatience.count());
  setsockopt(accepted.get(), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&patience), sizeof patience);
  return accepted;
}

void sendBytes(SOCKET socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const int sent = ::send(socket, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 65536)), 0);
    if (sent == SOCKET_ERROR) socketFailed("send");
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// The bytes that a recv() would get at once; 0 also when the connection is
// closed or reset.
u_long bytesWaiting(SOCKET socket) {
  u_long available = 0;
  return ioctlsocket(socket, FIONREAD, &available) == SOCKET_ERROR ? 0 : available;
}

// On a socket that select() found readable: the bytes received, or 0 or
// less when the peer has closed or reset the connection. A readable socket
// with nothing waiting is such a one, and recv() is not asked: under Wine it
// can wait for ever on a connection that the peer reset, though select()
// saw the reset.
int receiveReady(SOCKET socket, char* buffer, int size) {
  return bytesWaiting(socket) == 0 ? 0 : recv(socket, buffer, size, 0);
}

// True when the peer has closed or reset the connection.
bool peerHasClosed(SOCKET socket) {
  return waitReadable(socket, std::chrono::milliseconds(0)) && bytesWaiting(socket) == 0;
}

// Receives until the peer closes or resets the connection; what arrives
// before is handed back.
std::string receiveUntilClosed(SOCKET socket, const char* what) {
  std::string received;
  const auto end = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !waitReadable(socket, left)) broken(std::string("the client kept the ") + what + " open");
    char chunk[4096];
    const int got = receiveReady(socket, chunk, sizeof chunk);
    if (got <= 0) return received;
    received.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace

ScriptedSession::ScriptedSession(ServerSocket control) : control_(std::move(control)) {}

void ScriptedSession::reply(std::string_view line) { send(std::string(line) + "\r\n"); }

void ScriptedSession::send(std::string_view bytes) { sendBytes(control_.get(), bytes); }

void ScriptedSession::expect(std::string_view command) {
  const std::string line = receiveLine();
  if (line != std::string(command) + "\r\n") broken("expected " + std::string(command) + ", got " + line);
}

std::string ScriptedSession::nextCommand() {
  std::string line = receiveLine();
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

void ScriptedSession::logIn(std::string_view user, std::string_view password) {
  reply("220 Scripted server ready");
  expect("USER " + std::string(user));
  reply("331 Password required");
  expect("PASS " + std::string(password));
  reply("230 Logged in");
}

void ScriptedSession::awaitClosed() {
  const std::string rest = pending_ + receiveUntilClosed(control_.get(), "control connection");
  if (!rest.empty()) {
    commands_.push_back(rest);
    broken("expected the client to close, got " + rest);
  }
}

void ScriptedSession::repeatUntilClosed(std::string_view bytes, std::chrono::milliseconds every) {
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < end) {
    try {
      send(bytes);
    } catch (const std::runtime_error&) {
      // A send that timed out with the connection still open means that the
      // client stopped reading without closing: that fails the script.
      if (peerHasClosed(control_.get())) return;
      throw;
    }
    if (waitReadable(control_.get(), every)) {
      char chunk[4096];
      const int got = receiveReady(control_.get(), chunk, sizeof chunk);
      if (got <= 0) return;
      commands_.emplace_back(chunk, static_cast<std::size_t>(got));
      broken("expected the client to close, got " + commands_.back());
    }
  }
  broken("the client kept the control connection open");
}

void ScriptedSession::pause(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

std::uint16_t ScriptedSession::listenForData() {
  std::uint16_t port = 0;
  dataListener_ = listenOnLoopback(port);
  return port;
}

std::uint16_t ScriptedSession::listenForDataAtRoundPort() {
  for (unsigned high = 0xFF; high >= 0x80; --high) {
    std::uint16_t port = static_cast<std::uint16_t>(high << 8);
    if ((dataListener_ = listenOnLoopback(port))) return port;
  }
  broken("no port from 32768 to 65280 with a low byte of 0 is free");
}

void ScriptedSession::acceptData() {
  data_ = acceptOne(dataListener_.get(), "data");
  dataListener_.reset();
}

void ScriptedSession::sendData(std::string_view bytes) { sendBytes(data_.get(), bytes); }

void ScriptedSession::closeData() {
  shutdown(data_.get(), SD_SEND);
  data_.reset();
}

void ScriptedSession::awaitDataClosed() {
  receiveUntilClosed(data_.get(), "data connection");
  data_.reset();
}

std::string ScriptedSession::receiveLine() {
  const auto end = std::chrono::steady_clock::now() + kPatience;
  std::size_t lineFeed;
  while ((lineFeed = pending_.find('\n')) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !waitReadable(control_.get(), left)) broken("no command came");
    char chunk[4096];
    const int got = receiveReady(control_.get(), chunk, sizeof chunk);
    if (got <= 0) broken("the client closed the connection instead of sending a command");
    pending_.append(chunk, static_cast<std::size_t>(got));
  }
  std::string line = pending_.substr(0, lineFeed + 1);
  pending_.erase(0, lineFeed + 1);
  commands_.push_back(line);
  return line;
}

ScriptedFtpServer::ScriptedFtpServer(Script script) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  listener_ = listenOnLoopback(port_);
  thread_ = std::thread(&ScriptedFtpServer::serve, this, std::move(script));
}

ScriptedFtpServer::~ScriptedFtpServer() {
  if (thread_.joinable()) thread_.join();
  listener_.reset();
  WSACleanup();
}

ScriptResult ScriptedFtpServer::finish() {
  thread_.join();
  return std::move(result_);
}

void ScriptedFtpServer::serve(Script script) {
  try {
    ScriptedSession session(acceptOne(listener_.get(), "control"));
    try {
      script(session);
    } catch (const std::exception& failure) {
      result_.failure = failure.what();
    }
    result_.commands = session.commands();
  } catch (const std::exception& failure) {
    result_.failure = failure.what();
  }
}

std::string passiveNumbers(std::string_view address, std::uint16_t port) {
  std::string numbers(address);
  std::replace(numbers.begin(), numbers.end(), '.', ',');
  return numbers + ',' + std::to_string(port / 256) + ',' + std::to_string(port % 256);
}

void offerPassive(ScriptedSession& session, std::string_view address) {
  session.expect("PASV");
  const std::uint16_t port = session.listenForData();
  session.reply("227 Entering Passive Mode (" + passiveNumbers(address, port) + ").");
}

void acceptQuit(ScriptedSession& session) {
  session.expect("QUIT");
  session.reply("221 Goodbye");
  session.awaitClosed();
}

}  // namespace ftptest
