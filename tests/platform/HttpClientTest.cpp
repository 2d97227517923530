/*
 * Tests platform::http::get against a local scripted HTTP server. The request target must go out
 * unchanged, a body is read only for status 200 and only up to a byte cap, and failures come as
 * HttpError carrying the system's code and text. failureOf turns a call that is expected to fail
 * into its HttpError, so tables of URLs can compare codes. The parameterised time-out test runs
 * each slow-server behaviour against a 1.5 s limit.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/http/HttpClient.h"
#include "tests/support/HttpServer.h"
#include "vetch/sys/win32/Windows.h"
#include "vetch/sys/win32/Wrapper.h"

#include <winhttp.h>

namespace {

using namespace std::chrono_literals;
using platform::http::HttpError;
using testsupport::HttpBehaviour;
using testsupport::HttpServer;
using Clock = std::chrono::steady_clock;

// One MiB, far above any body these tests send, so the cap plays no part except where a test sets
// its own.
constexpr std::size_t kNoCap = 1 << 20;

TEST(HttpGet, SendsThePathAndQueryAsGivenAndGivesTheWholeBody) {
  const HttpServer server;
  const std::string body("Rank:x:5\r\n\x00\xFF tail", 16);
  server.reply(200, body);
  // The query already holds percent escapes and an embedded URL. The recorded request line shows
  // that get neither re-encodes nor decodes them.
  const std::string target = "/search?client=c&ch=6-12&q=info:http://a.example/x%20y%26z";
  const platform::http::HttpReply reply = platform::http::get(server.base() + target, 10s, kNoCap);
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, body);
  EXPECT_EQ(server.requestLines(), std::vector<std::string>{"GET " + target + " HTTP/1.1"});
}

TEST(HttpGet, ABodyIsReadOnlyForStatus200) {
  const HttpServer server;
  for (const int status : {404, 500, 204, 403}) {
    // The server sends a body with these statuses too, yet get still gives an empty one.
    server.reply(status, status == 204 ? "" : "Rank:x:5\n");
    const platform::http::HttpReply reply = platform::http::get(server.base() + "/r", 10s, kNoCap);
    EXPECT_EQ(reply.status, static_cast<unsigned long>(status));
    EXPECT_EQ(reply.body, "") << "status " << status;
  }
}

TEST(HttpGet, TheBodyMayReachTheCapButNotPassIt) {
  const HttpServer server;
  server.reply(200, std::string(16, 'r'));
  // A body of exactly the cap passes, while one byte more throws HttpBodyTooLarge.
  EXPECT_EQ(platform::http::get(server.base() + "/", 10s, 16).body, std::string(16, 'r'));
  server.reply(200, std::string(17, 'r'));
  EXPECT_THROW(platform::http::get(server.base() + "/", 10s, 16), platform::http::HttpBodyTooLarge);
}

TEST(HttpGet, AnEndlessBodyStopsAtTheCap) {
  const HttpServer server;
  server.behave(HttpBehaviour::EndlessBody);
  // Not a time-out: that would be an HttpError.
  EXPECT_THROW(platform::http::get(server.base() + "/", 10s, 4096), platform::http::HttpBodyTooLarge);
}

HttpError failureOf(const std::string& url, std::chrono::milliseconds timeout) {
  try {
    const platform::http::HttpReply reply = platform::http::get(url, timeout, kNoCap);
    ADD_FAILURE() << url << " gave status " << reply.status;
  } catch (const HttpError& e) {
    return e;
  }
  // Reached only after get returned a reply, which ADD_FAILURE has already reported.
  return HttpError(0);
}

TEST(HttpGet, FailuresCarryTheSystemsCodeAndText) {
  struct Case {
    std::string url;
    unsigned long code;
  };
  const Case cases[] = {
      {"http://127.0.0.1:" + std::to_string(testsupport::unusedPort()) + "/", ERROR_WINHTTP_CANNOT_CONNECT},
      {"ftp://127.0.0.1/x", ERROR_WINHTTP_UNRECOGNIZED_SCHEME},
      {"no address", ERROR_WINHTTP_UNRECOGNIZED_SCHEME},
  };
  for (const Case& c : cases) {
    const HttpError failure = failureOf(c.url, 10s);
    EXPECT_EQ(failure.code(), c.code) << c.url;
    EXPECT_EQ(failure.message(), platform::http::errorText(c.code));
    EXPECT_FALSE(failure.message().empty());
  }
}

TEST(HttpErrorText, IsTheSystemsTextForWinHttpAndWinsockCodes) {
  for (const unsigned long code : {ERROR_WINHTTP_TIMEOUT, ERROR_WINHTTP_CANNOT_CONNECT, ERROR_WINHTTP_INVALID_URL}) {
    const std::string text = platform::http::errorText(code);
    EXPECT_NE(text, "Error " + std::to_string(code)) << "no system text found";
    // Besides being real system text, the result carries no trailing line feed.
    EXPECT_NE(text.back(), '\n');
  }
  EXPECT_NE(platform::http::errorText(ERROR_WINHTTP_TIMEOUT), platform::http::errorText(ERROR_WINHTTP_CANNOT_CONNECT));
  EXPECT_EQ(platform::http::errorText(WSAECONNREFUSED), vetch::sys::win32::systemMessage(WSAECONNREFUSED));
}

// The time-out holds for the whole exchange, also against a server that
// keeps every single read short.
class HttpTimeout : public testing::TestWithParam<HttpBehaviour> {};

TEST_P(HttpTimeout, EndsTheCallAtTheDeadline) {
  const HttpServer server;
  server.behave(GetParam());
  const auto start = Clock::now();
  const HttpError failure = failureOf(server.base() + "/", 1500ms);
  const auto elapsed = Clock::now() - start;
  EXPECT_EQ(failure.code(), static_cast<unsigned long>(ERROR_WINHTTP_TIMEOUT)) << failure.message();
  // A trickling server sends a byte every 0.2 s, which would keep a per-read timer from ever
  // firing. Ending near 1.5 s shows that the limit covers the whole call, not each single read.
  EXPECT_GE(elapsed, 1400ms);
  EXPECT_LT(elapsed, 10s);
}

// PrintTo from the support code names each instance after its behaviour.
INSTANTIATE_TEST_SUITE_P(SlowServers, HttpTimeout,
                         testing::Values(HttpBehaviour::Silent, HttpBehaviour::TrickleHeaders,
                                         HttpBehaviour::TrickleBody));

}  // namespace
