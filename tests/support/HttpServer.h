#pragma once
// A scripted HTTP server on 127.0.0.1 for a test (tests/support/httpserver.py
// in Debian's Python), which records the request lines it receives.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/ServerProcess.h"

namespace testsupport {

/// What the server does with the requests that follow.
enum class HttpBehaviour {
  /// The reply set by reply(), Content-Length given.
  Reply,
  /// Reads the request and never answers.
  Silent,
  /// Sends the status line and part of a header, then one byte every 0.2 s.
  TrickleHeaders,
  /// Sends the headers and a rank line of a long body, then one byte every
  /// 0.2 s.
  TrickleBody,
  /// Status 200 and a body of rank lines without end.
  EndlessBody,
};

/// For test names: the behaviour's name.
void PrintTo(HttpBehaviour behaviour, std::ostream* out);

class HttpServer {
 public:
  /// Starts with status 200 and an empty body; see ServerProcess.
  HttpServer();

  /// Replies with this status and body from now on.
  void reply(int status, std::string_view body) const;
  void behave(HttpBehaviour behaviour) const;
  /// "http://127.0.0.1:" and the port.
  std::string base() const;
  /// The request lines received so far ("GET /path?query HTTP/1.1"), in
  /// order.
  std::vector<std::string> requestLines() const;

 private:
  ServerProcess process_;
};

/// A port of 127.0.0.1 on which nobody listens (it was free a moment ago).
int unusedPort();

}  // namespace testsupport
