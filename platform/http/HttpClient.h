#pragma once
// One HTTP GET over WinHTTP, bounded in time and in the size of the body.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/http/HttpError.h"

namespace platform::http {

struct HttpReply {
  unsigned long status = 0;
  /// The whole body for status 200; empty for any other status, whose body
  /// is not read.
  std::string body;
};

/// One GET of an http or https URL (UTF-8), through the system's proxy
/// settings. `timeout` bounds the whole exchange, from resolving the host to
/// the body's last byte, however slowly the server answers. Throws HttpError
/// with the system's text when the URL does not parse, on failures of
/// resolution, connection or exchange (reply headers longer than 64 KiB
/// among them, except under Wine 8, which does not limit them), and at the
/// time-out (ERROR_WINHTTP_TIMEOUT); HttpBodyTooLarge once the body passes
/// `maxBody` bytes. Every handle is closed on every way out.
HttpReply get(std::string_view url, std::chrono::milliseconds timeout, std::size_t maxBody);

}  // namespace platform::http
