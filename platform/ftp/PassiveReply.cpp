#include "platform/ftp/PassiveReply.h"

#include <algorithm>
#include <array>

namespace platform::ftp {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Reads the digits at `at` and moves past them. Values above 255 come out
// as 256, so that no number of digits can overflow.
unsigned readNumber(std::string_view text, std::size_t& at) {
  unsigned value = 0;
  for (; at < text.size() && isDigit(text[at]); ++at) {
    value = std::min(value * 10 + static_cast<unsigned>(text[at] - '0'), 256u);
  }
  return value;
}

}  // namespace

std::optional<std::uint16_t> passivePort(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && !isDigit(text[at])) ++at;
  std::array<unsigned, 6> numbers{};
  std::size_t count = 0;
  while (count < numbers.size() && at < text.size() && isDigit(text[at])) {
    numbers[count] = readNumber(text, at);
    if (numbers[count++] > 255) return std::nullopt;
    if (at >= text.size() || text[at] != ',') break;
    ++at;
    while (at < text.size() && isSpace(text[at])) ++at;
  }
  if (count < 5) return std::nullopt;
  return static_cast<std::uint16_t>(numbers[4] * 256 + numbers[5]);
}

}  // namespace platform::ftp
