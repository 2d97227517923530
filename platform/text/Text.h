#pragma once
// Pure text helpers: percent-encoding of query values and splitting.

#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

/// ASCII letters and digits and ! $ ' ( ) * + , - . / : ; = @ _ ~ stay as
/// they are; every other byte becomes "%" and two lowercase hex digits.
/// UTF-8 is encoded byte by byte.
std::string percentEncode(std::string_view bytes);

/// The lines of a text: it is cut at every LF, and a CR right before an LF
/// is dropped. The piece after the last LF is a line too, even when empty.
std::vector<std::string_view> splitLines(std::string_view text);

/// The fields between separators; empty fields count, so n separators
/// always give n + 1 fields.
std::vector<std::string_view> split(std::string_view text, char separator);

}  // namespace platform::text
