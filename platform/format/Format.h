#pragma once
// Texts with "{}" placeholders, filled in order.

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/text/Utf8.h"

namespace platform::format {

inline std::string toText(std::string_view text) { return std::string(text); }
inline std::string toText(const char* text) { return std::string(text); }
inline std::string toText(bool value) { return value ? "true" : "false"; }
template <std::integral Number>
  requires(!std::same_as<Number, bool> && !std::same_as<Number, char>)
std::string toText(Number value) {
  return std::to_string(value);
}

/// Each "{}" of the pattern takes the next value; placeholders beyond the
/// values stay as they are, values beyond the placeholders are dropped.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values);

template <typename... Values>
std::string format(std::string_view pattern, const Values&... values) {
  return fill(pattern, {std::string_view(toText(values))...});
}

/// As format, but every value is shown with its control characters escaped
/// (text::shown): the pattern is the program's own text, the values may
/// have come from outside.
template <typename... Values>
std::string formatShown(std::string_view pattern, const Values&... values) {
  return fill(pattern, {std::string_view(text::shown(toText(values)))...});
}

}  // namespace platform::format
