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

// The port of the run of numbers that begins at `at`, when it has at least
// five numbers, none above 255; moves `at` past the run's first number.
std::optional<std::uint16_t> portOfRun(std::string_view text, std::size_t& at) {
  std::array<unsigned, 6> numbers{};
  std::size_t count = 0;
  std::size_t next = at;
  while (count < numbers.size() && next < text.size() && isDigit(text[next])) {
    numbers[count] = readNumber(text, next);
    if (count == 0) at = next;
    if (numbers[count++] > 255) break;
    if (next >= text.size() || text[next] != ',') break;
    ++next;
    while (next < text.size() && isSpace(text[next])) ++next;
  }
  const bool valid = std::all_of(numbers.begin(), numbers.begin() + count, [](unsigned n) { return n <= 255; });
  if (count < 5 || !valid) return std::nullopt;
  return static_cast<std::uint16_t>(numbers[4] * 256 + numbers[5]);
}

}  // namespace

std::optional<std::uint16_t> passivePort(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (!isDigit(text[at])) {
      ++at;
      continue;
    }
    if (const std::optional<std::uint16_t> port = portOfRun(text, at)) return port;
  }
  return std::nullopt;
}

}  // namespace platform::ftp
