/*
 * Converts whole texts to numbers and booleans without raising. digitsUpTo is the shared core: it
 * reads only digits and refuses any value above a limit the caller picks. toSigned64 strips
 * leading blanks and signs and picks that limit by sign. toUnsigned32 narrows toSigned64's answer,
 * and toDigits64 calls digitsUpTo directly with the full unsigned range.
 */
#include "platform/convert/Convert.h"

#include <limits>

namespace platform::convert {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The digits of `text` as a number no larger than `limit`.
std::optional<std::uint64_t> digitsUpTo(std::string_view text, std::uint64_t limit) {
  std::uint64_t value = 0;
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Checks that value * 10 + digit stays within limit without overflowing. With limit
    // 9223372036854775807 and value 922337203685477580, digit 7 passes because (limit - 7) / 10
    // equals value, while digit 8 fails.
    if (value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

std::optional<std::int64_t> toSigned64(std::string_view text) {
  bool negative = false;
  std::size_t start = 0;
  for (; start < text.size(); ++start) {
    const char c = text[start];
    if (c == '-') {
      negative = true;
    } else if (c == '+') {
      negative = false;
    } else if (c != ' ' && c != '\t') {
      break;
    }
  }
  constexpr std::uint64_t maxPositive = std::numeric_limits<std::int64_t>::max();
  // The negative limit is one larger, so "-9223372036854775808" converts. No digits after the
  // signs leave the loop in digitsUpTo unrun and give 0.
  const auto magnitude = digitsUpTo(text.substr(start), negative ? maxPositive + 1 : maxPositive);
  if (!magnitude) return std::nullopt;
  // Unsigned negation gives the two's complement form, which holds the
  // smallest value whose magnitude has no positive counterpart.
  return static_cast<std::int64_t>(negative ? 0 - *magnitude : *magnitude);
}

std::optional<std::uint32_t> toUnsigned32(std::string_view text) {
  const auto value = toSigned64(text);
  if (!value || *value < 0 || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::optional<std::uint64_t> toDigits64(std::string_view text) {
  // The check is needed because digitsUpTo answers 0 for an empty text.
  if (text.empty()) return std::nullopt;
  return digitsUpTo(text, std::numeric_limits<std::uint64_t>::max());
}

std::optional<bool> toBool(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

}  // namespace platform::convert
