#include "platform/ftp/PassiveReply.h"

#include <algorithm>
#include <array>

namespace platform::ftp {

namespace {

constexpr std::size_t kNumbers = 6;
// Some servers leave out the port's low byte when it is 0.
constexpr std::size_t kFewestNumbers = 5;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t skipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && isBlank(text[at])) ++at;
  return at;
}

// Reads the digits at `at` and moves past them. Values above 255 come out
// as 256, so that no number of digits can overflow.
unsigned readNumber(std::string_view text, std::size_t& at) {
  unsigned value = 0;
  for (; at < text.size() && isDigit(text[at]); ++at) {
    value = std::min(value * 10 + static_cast<unsigned>(text[at] - '0'), 256u);
  }
  return value;
}

struct Run {
  std::array<unsigned, kNumbers> numbers{};
  std::size_t count = 0;  // of the first six at most
  bool inRange = true;
};

// Reads the whole run of numbers that begins at the digit at `at` and moves
// past it.
Run readRun(std::string_view text, std::size_t& at) {
  Run run;
  for (;;) {
    const unsigned number = readNumber(text, at);
    if (run.count < kNumbers) {
      run.inRange = run.inRange && number <= 255;
      run.numbers[run.count++] = number;
    }
    const std::size_t comma = skipBlanks(text, at);
    if (comma >= text.size() || text[comma] != ',') break;
    const std::size_t next = skipBlanks(text, comma + 1);
    if (next >= text.size() || !isDigit(text[next])) break;
    at = next;
  }
  return run;
}

}  // namespace

std::optional<std::uint16_t> passivePort(std::string_view text) {
  std::optional<std::uint16_t> firstOfFive;
  for (std::size_t at = 0; at < text.size();) {
    if (!isDigit(text[at])) {
      ++at;
      continue;
    }
    const Run run = readRun(text, at);
    if (!run.inRange || run.count < kFewestNumbers) continue;
    const auto port = static_cast<std::uint16_t>(run.numbers[4] * 256 + run.numbers[5]);
    if (run.count == kNumbers) return port;
    if (!firstOfFive) firstOfFive = port;
  }
  return firstOfFive;
}

}  // namespace platform::ftp
