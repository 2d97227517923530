/*
 * Performs one GET. It splits the URL into host, port, object and scheme, opens an asynchronous
 * session using the default proxy, then connects. It drives AsyncRequest through sending, headers,
 * status and body against one deadline. The handles are declared in the order session, connection,
 * request, so they close in reverse on every way out.
 */
#include "platform/http/HttpClient.h"

#include "platform/http/AsyncRequest.h"
#include "vetch/text/Unicode.h"

namespace platform::http {
namespace {

struct Target {
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring object;  // path and query
  bool secure = false;
};

// A component missing from the URL comes back as a null pointer and yields an empty string.
std::wstring piece(const wchar_t* start, DWORD length) { return start ? std::wstring(start, length) : std::wstring(); }

Target crack(std::string_view url) {
  const std::wstring wide = vetch::text::toUtf16(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // Nonzero lengths with null buffers make WinHttpCrackUrl return pointers into `wide`, so every
  // piece is copied before `wide` goes out of scope.
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = DWORD(-1);
  if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) throw HttpError(GetLastError());
  return Target{piece(parts.lpszHostName, parts.dwHostNameLength), parts.nPort,
                piece(parts.lpszUrlPath, parts.dwUrlPathLength) + piece(parts.lpszExtraInfo, parts.dwExtraInfoLength),
                parts.nScheme == INTERNET_SCHEME_HTTPS};
}

}  // namespace

HttpReply get(std::string_view url, std::chrono::milliseconds timeout, std::size_t maxBody) {
  // The deadline is taken first, so parsing the URL, resolving the host and connecting all count
  // against the timeout.
  const Deadline deadline = std::chrono::steady_clock::now() + timeout;
  const Target target = crack(url);
  const InternetHandle session(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                           WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
  if (!session) throw HttpError(GetLastError());
  const InternetHandle connection(WinHttpConnect(session.get(), target.host.c_str(), target.port, 0));
  if (!connection) throw HttpError(GetLastError());
  AsyncRequest request(connection.get(), target.object, target.secure, timeout);
  request.send(deadline);
  request.receiveHeaders(deadline);
  HttpReply reply;
  reply.status = request.status();
  // Only status 200 reads the body; any other status returns with the body empty.
  if (reply.status == 200) reply.body = request.readBody(deadline, maxBody);
  return reply;
}

}  // namespace platform::http
