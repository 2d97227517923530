#include "platform/text/Utf8.h"

#include <cstdint>

namespace platform::text {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// The code point of a well-formed character of that length.
char32_t codePoint(std::string_view text, std::size_t at, std::size_t length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  if (length == 1) return byte(0);
  // The mask keeps the lead byte's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4. For
  // "é" (C3 A9), 0xC3 & 0x1F = 3, and (3 << 6) | 0x29 = 0xE9.
  char32_t point = byte(0) & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) point = (point << 6) | (byte(i) & 0x3F);
  return point;
}

// Controls, what ends a line in some viewers (the line and paragraph
// separators), and what reorders the text around it (the directional marks,
// embeddings, overrides and isolates).
bool isHidden(char32_t point) {
  return point < 0x20 || (point >= 0x7F && point <= 0x9F) || point == 0x061C || point == 0x200E || point == 0x200F ||
         (point >= 0x2028 && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

void appendHex(std::string& out, std::uint32_t value, int digits) {
  // Four digits are enough for every code point that shown escapes, since the highest hidden one
  // is U+2069.
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

}  // namespace

std::size_t characterLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    // A position past the end reads as 0, which fails every continuation test, so a sequence cut
    // off by the end of the text yields 0 without reading out of range.
    return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
  };
  const auto continues = [&](std::size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return byte(i) >= low && byte(i) <= high;
  };
  if (at >= text.size()) return 0;
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  // Leads C0 and C1 are excluded because they could only encode ASCII in an over-long form.
  if (lead >= 0xC2 && lead <= 0xDF) return continues(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // After E0 the second byte must be at least A0, which rejects over-long forms. After ED it
    // must be at most 9F, which rejects the surrogates U+D800 to U+DFFF.
    const bool second = lead == 0xE0 ? continues(1, 0xA0) : lead == 0xED ? continues(1, 0x80, 0x9F) : continues(1);
    return second && continues(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // After F0 the second byte must be at least 90, which rejects over-long forms. After F4 it
    // must be at most 8F, which keeps code points at or below U+10FFFF. Leads above F4 fall
    // through to 0.
    const bool second = lead == 0xF0 ? continues(1, 0x90) : lead == 0xF4 ? continues(1, 0x80, 0x8F) : continues(1);
    return second && continues(2) && continues(3) ? 4 : 0;
  }
  return 0;
}

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) {
    const std::size_t length = characterLength(text, at);
    // A stray byte advances by one, so the loop always ends and each such byte counts once.
    at += length == 0 ? 1 : length;
  }
  return count;
}

std::string shown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = characterLength(text, at);
    if (length == 0) {
      out += "\\x";
      // A byte that starts no well-formed character, such as a lone 0xFF, becomes "\xFF".
      appendHex(out, static_cast<unsigned char>(text[at]), 2);
      ++at;
      continue;
    }
    const char32_t point = codePoint(text, at, length);
    if (!isHidden(point)) {
      out.append(text, at, length);
    } else if (length == 1) {
      out += "\\x";
      appendHex(out, point, 2);
    } else {
      out += "\\u{";
      appendHex(out, point, 4);
      out += '}';
    }
    at += length;
  }
  return out;
}

}  // namespace platform::text
