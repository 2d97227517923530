#pragma once
// Small text helpers the tool's modules share.

#include <cstddef>
#include <string_view>

namespace tollbrook {

/// Blank, tab, CR, LF, form feed and vertical tab.
inline constexpr std::string_view kWhiteSpace = " \t\r\n\f\v";

/// The text without the given characters at either end.
std::string_view trim(std::string_view text, std::string_view characters = kWhiteSpace);
/// The number of UTF-8 characters (bytes that do not continue a sequence).
std::size_t characterCount(std::string_view text);

}  // namespace tollbrook
