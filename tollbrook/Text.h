#pragma once
// Small text helpers the tool's modules share.

#include <exception>
#include <string>
#include <string_view>

namespace tollbrook {

/// Blank, tab, CR, LF, form feed and vertical tab.
inline constexpr std::string_view kWhiteSpace = " \t\r\n\f\v";

/// The text without the given characters at either end.
std::string_view trim(std::string_view text, std::string_view characters = kWhiteSpace);
/// The failure's whole message: what() would end it at a NUL byte, which a
/// server's reply may hold.
std::string failureText(const std::exception& failure);

}  // namespace tollbrook
