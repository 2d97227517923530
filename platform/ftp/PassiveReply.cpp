#include "platform/ftp/PassiveReply.h"

#include <algorithm>
#include <array>

namespace platform::ftp {

namespace {

constexpr std::size_t kNumbers = 6;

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

// Reads the whole run of numbers that begins at the digit at `at`, moves
// past it, and gives its port when it fits.
std::optional<std::uint16_t> readRun(std::string_view text, std::size_t& at) {
  std::array<unsigned, kNumbers> numbers{};
  std::size_t count = 0;
  bool inRange = true;
  for (;;) {
    const unsigned number = readNumber(text, at);
    if (count < kNumbers) {
      inRange = inRange && number <= 255;
      numbers[count++] = number;
    }
    const std::size_t comma = skipBlanks(text, at);
    if (comma >= text.size() || text[comma] != ',') break;
    const std::size_t next = skipBlanks(text, comma + 1);
    if (next >= text.size() || !isDigit(text[next])) break;
    at = next;
  }
  if (count < kNumbers || !inRange) return std::nullopt;
  return static_cast<std::uint16_t>(numbers[4] * 256 + numbers[5]);
}

}  // namespace

std::optional<std::uint16_t> passivePort(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (!isDigit(text[at])) {
      ++at;
      continue;
    }
    if (const std::optional<std::uint16_t> port = readRun(text, at)) return port;
  }
  return std::nullopt;
}

}  // namespace platform::ftp
