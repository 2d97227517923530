#include "tollbrook/SafeNames.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tollbrook {
namespace {

bool isControlByte(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value < 0x20 || value == 0x7F;
}

// Windows opens the device whatever extension follows its name, and drops
// blanks before the extension: "NUL .txt" is NUL too.
bool isDeviceName(std::string_view name) {
  std::string base(name.substr(0, name.find('.')));
  base.erase(base.find_last_not_of(' ') + 1);
  std::transform(base.begin(), base.end(), base.begin(), [](char c) { return char(std::toupper((unsigned char)c)); });
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1' && base[3] <= '9';
}

}  // namespace

bool isSafeName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("/\\:") != std::string_view::npos) return false;
  if (std::any_of(name.begin(), name.end(), isControlByte)) return false;
  if (name.back() == '.' || name.back() == ' ') return false;
  return !isDeviceName(name);
}

std::string printableName(std::string_view name) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string shown;
  for (const char byte : name) {
    if (isControlByte(byte)) {
      const auto value = static_cast<unsigned char>(byte);
      shown += "\\x";
      shown += kDigits[value >> 4];
      shown += kDigits[value & 0xF];
    } else {
      shown += byte;
    }
  }
  return shown;
}

}  // namespace tollbrook
