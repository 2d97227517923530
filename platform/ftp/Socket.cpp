/*
 * Gives the FTP client its Winsock calls, and every failure becomes an FtpError carrying the
 * system's text from socketErrorText. startWinsock must run before any other call here. connectTcp
 * resolves a host and returns the first socket that connects, along with the peer's address. That
 * address can be given a new port with Endpoint::withPort and passed to connectTo for another
 * connection to the same host. sendAll and setReceiveTimeout then work on the raw SOCKET.
 */
#include "platform/ftp/Socket.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

#include "platform/ftp/FtpError.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

namespace platform::ftp {

namespace {

// Connects a new socket; on failure answers the Winsock error code and
// leaves the socket empty.
Socket tryConnect(const sockaddr* address, int length, int& error) {
  // The socket takes the family of the candidate address, so one routine serves both IPv4 and
  // IPv6.
  Socket socket(::socket(address->sa_family, SOCK_STREAM, IPPROTO_TCP));
  if (!socket) {
    error = WSAGetLastError();
    return {};
  }
  // When connect fails, returning an empty Socket destroys the local one, which closes the
  // unconnected socket.
  if (connect(socket.get(), address, length) == SOCKET_ERROR) {
    error = WSAGetLastError();
    return {};
  }
  return socket;
}

using AddressList = vetch::sys::win32::UniqueResource<ADDRINFOW*, FreeAddrInfoW>;

}  // namespace

Endpoint Endpoint::withPort(std::uint16_t port) const {
  Endpoint other = *this;
  // Any family other than IPv6 is treated as IPv4. htons stores the port in network order, so port
  // 21 becomes the bytes 0x00 0x15.
  if (address.ss_family == AF_INET6) {
    reinterpret_cast<sockaddr_in6&>(other.address).sin6_port = htons(port);
  } else {
    reinterpret_cast<sockaddr_in&>(other.address).sin_port = htons(port);
  }
  return other;
}

void startWinsock() {
  static std::once_flag once;
  // If the lambda throws, std::call_once leaves the flag unset, so a later call tries WSAStartup
  // again.
  std::call_once(once, [] {
    WSADATA data;
    // WSAStartup answers its error directly; WSAGetLastError is not yet usable.
    if (const int error = WSAStartup(MAKEWORD(2, 2), &data)) throw FtpError(socketErrorText(error));
  });
}

TcpConnection connectTcp(std::string_view host, std::uint16_t port) {
  ADDRINFOW hints{};
  // AF_UNSPEC asks for both IPv4 and IPv6 addresses, in the order the resolver gives them.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  std::wstring wideHost;
  try {
    wideHost = vetch::text::toUtf16(host);
  } catch (const vetch::core::Exception& malformed) {
    throw FtpError(malformed.message());
  }
  AddressList addresses;
  const std::wstring service = std::to_wstring(port);
  if (const int error = GetAddrInfoW(wideHost.c_str(), service.c_str(), &hints, addresses.put())) {
    throw FtpError(socketErrorText(error));
  }
  // This stays the reported error only when the list is empty; each failed candidate overwrites
  // it, so the last one's error is thrown.
  int error = WSAHOST_NOT_FOUND;
  for (const ADDRINFOW* candidate = addresses.get(); candidate; candidate = candidate->ai_next) {
    const int length = static_cast<int>(candidate->ai_addrlen);
    Socket socket = tryConnect(candidate->ai_addr, length, error);
    if (!socket) continue;
    TcpConnection connection{std::move(socket), {}};
    // sockaddr_storage is large enough for any family's address, so ai_addrlen bytes always fit.
    std::memcpy(&connection.peer.address, candidate->ai_addr, length);
    connection.peer.length = length;
    return connection;
  }
  throw FtpError(socketErrorText(error));
}

Socket connectTo(const Endpoint& peer) {
  int error = 0;
  Socket socket = tryConnect(reinterpret_cast<const sockaddr*>(&peer.address), peer.length, error);
  if (!socket) throw FtpError(socketErrorText(error));
  return socket;
}

void sendAll(SOCKET socket, std::string_view bytes) {
  while (!bytes.empty()) {
    // send takes an int length and may send less than it was given. The loop drops whatever was
    // sent and repeats until the view is empty.
    const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), std::numeric_limits<int>::max()));
    const int sent = send(socket, bytes.data(), chunk, 0);
    if (sent == SOCKET_ERROR) throw FtpError(socketErrorText(WSAGetLastError()));
    bytes.remove_prefix(sent);
  }
}

void setReceiveTimeout(SOCKET socket, std::chrono::milliseconds timeout) {
  // With a timeout of 0 ms or less the clamp sets 1, and a value above DWORD's range becomes its
  // maximum.
  const DWORD milliseconds = static_cast<DWORD>(
      std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 1, std::numeric_limits<DWORD>::max()));
  if (setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&milliseconds),
                 sizeof milliseconds) == SOCKET_ERROR) {
    throw FtpError(socketErrorText(WSAGetLastError()));
  }
}

std::string socketErrorText(int code) { return vetch::sys::win32::systemMessage(static_cast<unsigned long>(code)); }

}  // namespace platform::ftp
