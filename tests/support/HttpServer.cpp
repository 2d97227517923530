/*
 * Controls a scripted HTTP server process through files in its control folder. The behaviour,
 * status and body files set how it answers, and the requests file holds what it has received.
 * reply and behave only write these files, base builds the URL from the process's port, and
 * unusedPort finds a loopback port nobody listens on.
 */
#include "tests/support/HttpServer.h"

#include "platform/text/Text.h"
#include "vetch/core/Exception.h"
#include "vetch/sys/win32/Resource.h"
#include "vetch/sys/win32/Windows.h"

namespace testsupport {
namespace {

const char* behaviourName(HttpBehaviour behaviour) {
  switch (behaviour) {
    case HttpBehaviour::Silent:
      return "silent";
    case HttpBehaviour::TrickleHeaders:
      return "trickle-headers";
    case HttpBehaviour::TrickleBody:
      return "trickle-body";
    case HttpBehaviour::EndlessBody:
      return "endless-body";
    // Reply, and any value outside the listed cases, falls through to "reply".
    case HttpBehaviour::Reply:
      break;
  }
  return "reply";
}

using UniqueSocket = vetch::sys::win32::UniqueResource<SOCKET, closesocket, -1>;

}  // namespace

void PrintTo(HttpBehaviour behaviour, std::ostream* out) { *out << behaviourName(behaviour); }

HttpServer::HttpServer() : process_(TESTSUPPORT_HTTP_SCRIPT, "scripted", "") {}

void HttpServer::reply(int status, std::string_view body) const {
  process_.control().writeFile("status", std::to_string(status));
  process_.control().writeFile("body", body);
  // The status and body are written before the behaviour switches to reply.
  behave(HttpBehaviour::Reply);
}

void HttpServer::behave(HttpBehaviour behaviour) const {
  process_.control().writeFile("behaviour", behaviourName(behaviour));
}

std::string HttpServer::base() const { return "http://127.0.0.1:" + std::to_string(process_.port()); }

std::vector<std::string> HttpServer::requestLines() const {
  const std::string recorded = process_.control().readFile("requests").value_or("");
  std::vector<std::string> lines;
  for (const std::string_view line : platform::text::splitLines(recorded)) {
    // splitLines gives an empty last piece after the final line end, so empty pieces are dropped.
    if (!line.empty()) lines.emplace_back(line);
  }
  return lines;
}

int unusedPort() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw vetch::core::Exception("WSAStartup failed");
  int port = 0;
  {
    const UniqueSocket probe(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    // Port 0 in the zeroed address lets bind pick a free port, which getsockname then reads back.
    if (probe && bind(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port = ntohs(address.sin_port);
    }
  }
  // The socket was closed at the end of the block above, before Winsock is shut down here.
  WSACleanup();
  if (port == 0) throw vetch::core::Exception("No free port on 127.0.0.1");
  return port;
}

}  // namespace testsupport
