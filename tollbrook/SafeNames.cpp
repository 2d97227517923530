#include "tollbrook/SafeNames.h"

#include <algorithm>
#include <cctype>

#include "platform/text/Utf8.h"

namespace tollbrook {
namespace {

bool isControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// A name that is not UTF-8 cannot become a local path.
bool isUtf8(std::string_view name) {
  for (size_t at = 0; at < name.size();) {
    const size_t length = platform::text::characterLength(name, at);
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

std::string printableName(std::string_view name) { return platform::text::shown(name); }

}  // namespace tollbrook
