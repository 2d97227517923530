#pragma once
// Text that came from outside (server replies, listed names, file contents)
// read character by character, and made safe to show: on a terminal, in a
// log line or in a box it can neither move the cursor, nor start a new line
// or record, nor turn the text around.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

/// The length of the well-formed UTF-8 character at `at`, or 0 when the
/// bytes there are not one (a cut or over-long sequence, a surrogate, a lone
/// continuation byte).
std::size_t characterLength(std::string_view text, std::size_t at);
/// The number of characters, each byte that is not part of a well-formed
/// UTF-8 character counting as one: a non-empty text never counts 0.
std::size_t characterCount(std::string_view text);
/// The text with the control characters C0 and DEL and every byte that is not
/// UTF-8 written as \xHH, and the control characters C1, the line and
/// paragraph separators (U+2028, U+2029) and the directional marks,
/// embeddings, overrides and isolates (U+061C, U+200E, U+200F, U+202A to
/// U+202E, U+2066 to U+2069) written as \u{HHHH}.
std::string shown(std::string_view text);

}  // namespace platform::text
