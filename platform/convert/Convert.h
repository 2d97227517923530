#pragma once
// Strict base-10 conversions of whole texts. Each answers nothing when the
// text does not convert; none raises.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::convert {

/// A run of blanks (space, tab) and signs, then decimal digits up to the end.
/// "-" makes the number negative, "+" positive again; the last sign counts.
/// Only blanks and signs, or nothing at all, give 0. Fails on any other
/// character and on a value outside the signed 64-bit range.
std::optional<std::int64_t> toSigned64(std::string_view text);

/// As toSigned64, but the value must lie in 0..4294967295 ("-0" gives 0).
std::optional<std::uint32_t> toUnsigned32(std::string_view text);

/// Decimal digits only, at least one, from the first character to the end.
/// Fails on a blank, a sign, and a value above the unsigned 64-bit range.
std::optional<std::uint64_t> toDigits64(std::string_view text);

/// Lower-cases the ASCII letters of `text` in place, then "true" gives true
/// and "false" false. Every other text fails (" true", "1", "yes").
std::optional<bool> toBool(std::string& text);

}  // namespace platform::convert
