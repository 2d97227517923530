/*
 * Tests for the rank query. isHttpUrl decides whether an address may be asked about, and
 * rankQueryUrl builds the query from a base, the client, the checksum and the percent-encoded
 * address. pageRank sends that query and reads the reply. A local HttpServer serves replies set
 * through reply or behave and records each request line, so the tests check both what was asked
 * and what came back. A refused connection or a reply that is too slow surfaces as HttpError.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "Lookup2Reference.h"
#include "platform/http/HttpError.h"
#include "tests/support/HttpServer.h"
#include "vetch/sys/win32/Windows.h"
#include "zelk/BuildSettings.h"
#include "zelk/PageRank.h"

#include <winhttp.h>

namespace {

using namespace std::chrono_literals;
using lookup2_reference::kNegativeAddress;
using lookup2_reference::kNegativeChecksum;
using lookup2_reference::kPositiveAddress;
using lookup2_reference::kPositiveChecksum;
using platform::http::HttpError;
using testsupport::HttpBehaviour;
using testsupport::HttpServer;
using Clock = std::chrono::steady_clock;

// The query tests only compare strings, so this base is never contacted.
const std::string kBase = "http://127.0.0.1:8";
// The fixed head and middle of every query: the checksum goes between them and the address after
// the middle.
const std::string kQueryStart = std::string("/search?client=") + TOLLBROOK_RANK_CLIENT + "&ch=6";
const std::string kQueryMiddle = "&ie=UTF-8&oe=UTF-8&features=Rank&q=info:";

TEST(IsHttpUrl, NeedsMoreThanHttpInLowerCase) {
  struct Case {
    const char* text;
    bool http;
  };
  // Only a lower-case "http" followed by at least one more character counts, so "httpfoo" passes,
  // and "http" alone, other schemes, other letter case or a leading space do not.
  const Case cases[] = {
      {"http", false},  {"http:", true},  {"https://a.example/", true}, {"httpfoo", true},
      {"HTTP://a.example/", false}, {"Http://a.example/", false}, {"", false}, {" http://a.example/", false},
      {"ftp://a.example/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(zelk::isHttpUrl(c.text), c.http) << c.text;
}

TEST(RankQueryUrl, JoinsThePiecesInOrder) {
  struct Case {
    std::string address;
    std::optional<std::string> query;
  };
  const std::string positive(kPositiveAddress);
  const std::string negative(kNegativeAddress);
  const Case cases[] = {
      {positive, kBase + kQueryStart + std::to_string(kPositiveChecksum) + kQueryMiddle + positive},
      // A checksum with its top bit set is written with a minus sign.
      {negative, kBase + kQueryStart + "-" + std::to_string(-std::int64_t{kNegativeChecksum}) + kQueryMiddle + negative},
      {"http", std::nullopt},
      {"HTTP://example.org/", std::nullopt},
      {"ftp://example.org/", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(zelk::rankQueryUrl(c.address, kBase), c.query) << c.address;
}

TEST(RankQueryUrl, EncodesTheAddressButHashesItAsGiven) {
  const std::string address = "https://example.org/a b&c/\xC3\xA4?x=1#f";
  const std::optional<std::string> query = zelk::rankQueryUrl(address, kBase);
  ASSERT_TRUE(query);
  // Space, &, ?, # and the UTF-8 bytes of ä are escaped in lower-case hex, while : / = stay as
  // they are; the checksum at the start is taken from the unencoded address.
  EXPECT_TRUE(query->ends_with(kQueryMiddle + "https://example.org/a%20b%26c/%c3%a4%3fx=1%23f")) << *query;
  EXPECT_TRUE(query->starts_with(kBase + kQueryStart + std::to_string(zelk::rankChecksum(address)) + "&ie="))
      << *query;
}

TEST(RankQueryUrl, GoesToTheBuildsServiceByDefault) {
  EXPECT_EQ(zelk::rankQueryUrl(kPositiveAddress),
            zelk::rankQueryUrl(kPositiveAddress, TOLLBROOK_RANK_SERVICE));
  EXPECT_TRUE(zelk::rankQueryUrl(kPositiveAddress)->starts_with(std::string(TOLLBROOK_RANK_SERVICE) + kQueryStart));
}

// The request line that a query for the address makes.
std::string requestLineFor(std::string_view address, const HttpServer& server) {
  // Cutting the base off the full query URL leaves the path and query that the server sees on its
  // request line.
  return "GET " + zelk::rankQueryUrl(address, server.base())->substr(server.base().size()) + " HTTP/1.1";
}

TEST(PageRank, TakesTheThirdFieldOfTheFirstLineThatHasOne) {
  struct Case {
    std::string body;
    std::optional<std::string> rank;
  };
  // The third colon-separated field ends at a colon, CR or LF and keeps its spaces. Lower-case
  // "rank" gives nothing, yet a later line such as "other:y:7" is taken. The 7-byte replies give
  // nothing, while the 8-byte "Rank:x:\n" gives an empty rank. A long tail after a good line also
  // gives nothing.
  const Case cases[] = {
      {"Rank:x:5\n", "5"},
      {"Rank:x:5\r\n", "5"},
      {"Rank:x:5", "5"},
      {"Rank_1:1:10:more\n", "10"},
      {"Rank:x\nother:y:7\r\n", "7"},
      {"Rank:x::\n", ""},
      {"Rank:x: 5 \n", " 5 "},
      {"rank:x:5\n", std::nullopt},
      {"Rank:5\n", std::nullopt},
      {"Rank::5", std::nullopt},  // three fields, but a reply that short is no answer
      {"Rank:x:", std::nullopt},
      {"Rank:x:\n", ""},
      {"Rank, no fields\nnone here\n", std::nullopt},
      {"", std::nullopt},
      {"Rank:x:5\n" + std::string(5000, 'x'), std::nullopt},
  };
  const HttpServer server;
  for (const Case& c : cases) {
    server.reply(200, c.body);
    EXPECT_EQ(zelk::pageRank(kPositiveAddress, server.base()), c.rank) << "reply: " << c.body.substr(0, 40);
    EXPECT_EQ(server.requestLines().back(), requestLineFor(kPositiveAddress, server));
  }
  // Exactly one request per call, none repeated.
  EXPECT_EQ(server.requestLines().size(), std::size(cases));
}

TEST(PageRank, RequestsTheEncodedAddress) {
  const HttpServer server;
  server.reply(200, "Rank_1:1:3\n");
  const std::string address = "http://example.org/a b&c";
  EXPECT_EQ(zelk::pageRank(address, server.base()), "3");
  const std::string expected = "GET " + kQueryStart + std::to_string(zelk::rankChecksum(address)) + kQueryMiddle +
                               "http://example.org/a%20b%26c HTTP/1.1";
  EXPECT_EQ(server.requestLines(), std::vector<std::string>{expected});
}

TEST(PageRank, NoQueryNoTrafficAndOtherStatusesGiveNothing) {
  const HttpServer server;
  server.reply(200, "Rank:x:5\n");
  // Addresses that isHttpUrl rejects get no query, so nothing reaches the server.
  EXPECT_EQ(zelk::pageRank("HTTP://example.org/", server.base()), std::nullopt);
  EXPECT_EQ(zelk::pageRank("http", server.base()), std::nullopt);
  EXPECT_TRUE(server.requestLines().empty());
  for (const int status : {404, 500, 403}) {
    server.reply(status, "Rank:x:5\n");
    EXPECT_EQ(zelk::pageRank(kPositiveAddress, server.base()), std::nullopt) << status;
  }
  // The three error statuses made three requests, so a non-200 reply is not retried.
  EXPECT_EQ(server.requestLines().size(), 3u);
}

TEST(PageRank, AnEndlessBodyGivesNothing) {
  const HttpServer server;
  server.behave(HttpBehaviour::EndlessBody);
  EXPECT_EQ(zelk::pageRank(kPositiveAddress, server.base()), std::nullopt);
}

TEST(PageRank, ARefusedConnectionRaisesTheClientsError) {
  // An unused port means the connection is refused instead of answered.
  const std::string base = "http://127.0.0.1:" + std::to_string(testsupport::unusedPort());
  try {
    zelk::pageRank(kPositiveAddress, base);
    FAIL() << "no failure";
  } catch (const HttpError& e) {
    EXPECT_EQ(e.code(), static_cast<unsigned long>(ERROR_WINHTTP_CANNOT_CONNECT));
    EXPECT_EQ(e.message(), platform::http::errorText(ERROR_WINHTTP_CANNOT_CONNECT));
  }
}

// Each slow server behaviour runs the same timeout check.
class PageRankTimeout : public testing::TestWithParam<HttpBehaviour> {};

TEST_P(PageRankTimeout, GivesUpAfterEightSeconds) {
  const HttpServer server;
  server.behave(GetParam());
  const auto start = Clock::now();
  try {
    zelk::pageRank(kPositiveAddress, server.base());
    FAIL() << "no failure";
  } catch (const HttpError& e) {
    EXPECT_EQ(e.code(), static_cast<unsigned long>(ERROR_WINHTTP_TIMEOUT)) << e.message();
  }
  const auto elapsed = Clock::now() - start;
  // The lower bound shows the client waits the full eight seconds; the upper bound only catches a
  // wait far past that.
  EXPECT_GE(elapsed, 7900ms);
  EXPECT_LT(elapsed, 20s);
}

INSTANTIATE_TEST_SUITE_P(SlowServers, PageRankTimeout,
                         testing::Values(HttpBehaviour::Silent, HttpBehaviour::TrickleHeaders,
                                         HttpBehaviour::TrickleBody));

}  // namespace
