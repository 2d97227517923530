#pragma once
// The few Winsock operations the FTP client needs, failing with the system's
// message texts.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "vetch/sys/win32/Resource.h"
#include "vetch/sys/win32/Windows.h"

namespace platform::ftp {

using Socket = vetch::sys::win32::UniqueResource<SOCKET, closesocket, -1>;

/// An address with its port, as connect() takes it.
struct Endpoint {
  sockaddr_storage address{};
  int length = 0;

  /// The same address at another port.
  Endpoint withPort(std::uint16_t port) const;
};

struct TcpConnection {
  Socket socket;
  Endpoint peer;
};

/// Starts Winsock once for the whole process; later calls do nothing.
void startWinsock();
/// Resolves host and connects to its addresses in order until one accepts.
TcpConnection connectTcp(std::string_view host, std::uint16_t port);
/// Connects to exactly that address and port.
Socket connectTo(const Endpoint& peer);
/// Sends every byte; throws FtpError with the system's text.
void sendAll(SOCKET socket, std::string_view bytes);
/// Bounds each later recv() on the socket. Less than 1 ms counts as 1 ms,
/// since Winsock would read 0 as no bound at all.
void setReceiveTimeout(SOCKET socket, std::chrono::milliseconds timeout);
/// The system's text for a Winsock error code.
std::string socketErrorText(int code);

}  // namespace platform::ftp
