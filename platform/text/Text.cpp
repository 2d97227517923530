/*
 * Percent-encodes bytes with a fixed set of characters left as they are, and splits text into
 * fields or lines. The pieces that split and splitLines return are views into the caller's text,
 * so that text must outlive them.
 */
#include "platform/text/Text.h"

namespace platform::text {
namespace {

bool passesUnencoded(unsigned char byte) {
  // The view built from the literal leaves out its terminator, so a NUL byte is not found here and
  // gets encoded.
  constexpr std::string_view kMarks = "!$'()*+,-./:;=@_~";
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
         kMarks.find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

std::string percentEncode(std::string_view bytes) {
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string encoded;
  // This is only a lower bound: each encoded byte adds two characters more.
  encoded.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (passesUnencoded(byte)) {
      encoded += c;
    } else {
      encoded += '%';
      // The high nibble comes first; a space (0x20) becomes "%20", and the byte 0xE9 becomes
      // "%e9".
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines = split(text, '\n');
  // The last piece is skipped because no LF follows it, so its trailing CR stays: "a\r\nb\r" gives
  // "a" and "b\r".
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].ends_with('\r')) lines[i].remove_suffix(1);
  }
  return lines;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t end = text.find(separator);
    fields.push_back(text.substr(0, end));
    // The last field is the text after the last separator. An empty text yields one empty field,
    // and "a,,b" yields "a", "" and "b".
    if (end == std::string_view::npos) return fields;
    text.remove_prefix(end + 1);
  }
}

}  // namespace platform::text
