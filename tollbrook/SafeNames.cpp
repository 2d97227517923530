#include "tollbrook/SafeNames.h"

#include <algorithm>
#include <cctype>

namespace tollbrook {
namespace {

bool isControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// The length of the well-formed UTF-8 character at `at`, or 0 when the bytes
// there are not one.
size_t characterLength(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0; };
  const auto continues = [&](size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return byte(i) >= low && byte(i) <= high;
  };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continues(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const bool second = lead == 0xE0 ? continues(1, 0xA0) : lead == 0xED ? continues(1, 0x80, 0x9F) : continues(1);
    return second && continues(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const bool second = lead == 0xF0 ? continues(1, 0x90) : lead == 0xF4 ? continues(1, 0x80, 0x8F) : continues(1);
    return second && continues(2) && continues(3) ? 4 : 0;
  }
  return 0;
}

// A name that is not UTF-8 cannot become a local path.
bool isUtf8(std::string_view name) {
  for (size_t at = 0; at < name.size();) {
    const size_t length = characterLength(name, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// Windows opens the device whatever extension follows its name, and drops
// blanks before the extension: "NUL .txt" is NUL too.
bool isDeviceName(std::string_view name) {
  std::string base(name.substr(0, name.find('.')));
  base.erase(base.find_last_not_of(' ') + 1);
  std::transform(base.begin(), base.end(), base.begin(), [](char c) { return char(std::toupper((unsigned char)c)); });
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  if (base == "CONIN$" || base == "CONOUT$") return true;
  if (!base.starts_with("COM") && !base.starts_with("LPT")) return false;
  const std::string_view number = std::string_view(base).substr(3);
  // The digits 1 to 9, and the superscript digits one to three.
  return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" ||
         number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

bool isSafeName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("/\\:") != std::string_view::npos) return false;
  if (std::any_of(name.begin(), name.end(), [](char c) { return isControlByte(static_cast<unsigned char>(c)); })) {
    return false;
  }
  if (name.back() == '.' || name.back() == ' ') return false;
  return isUtf8(name) && !isDeviceName(name);
}

std::string printableName(std::string_view name) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string shown;
  for (size_t at = 0; at < name.size();) {
    const size_t length = characterLength(name, at);
    const auto byte = static_cast<unsigned char>(name[at]);
    if (length == 0 || isControlByte(byte)) {
      shown += "\\x";
      shown += kDigits[byte >> 4];
      shown += kDigits[byte & 0xF];
      ++at;
    } else {
      shown.append(name, at, length);
      at += length;
    }
  }
  return shown;
}

}  // namespace tollbrook
