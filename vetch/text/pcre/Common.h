#pragma once
// What the module's operations share: the effective search window, the
// arguments refused before PCRE would see them, and how texts are cut out of
// a subject and built up.

#include <cstdint>
#include <string>
#include <string_view>

namespace vetch::text::pcre {

/// The effective end offset: the subject's length when `end` lies below
/// `lowest` or at or beyond the length, else `end`. A subject whose length
/// PCRE's 32-bit signed lengths cannot hold throws RegException.
std::int32_t windowEnd(std::string_view subject, std::int32_t end, std::int32_t lowest);
/// Throws RegException "Start offset out of range" unless 0 <= start <= end.
void checkStart(std::int32_t start, std::int32_t end);
/// Throws RegException unless 1 <= maxMatches and PCRE's vector of
/// 2 x maxMatches offsets has a 32-bit signed length.
void checkMaxMatches(std::int32_t maxMatches);
/// The subject's first byte for PCRE, which takes a null pointer for an
/// error even when the length is 0.
inline const char* subjectBytes(std::string_view subject) { return subject.data() ? subject.data() : ""; }
/// The subject's bytes from `from` to `to`; empty when `to` lies before
/// `from`, as PCRE's \K can make a match start before its search did.
inline std::string_view between(std::string_view subject, std::int32_t from, std::int32_t to) {
  return to > from ? subject.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from))
                   : subject.substr(static_cast<std::size_t>(from), 0);
}

/// Appends to a text that, when full, grows to twice the length it needs.
inline void appendGrowing(std::string& text, std::string_view piece) {
  const std::size_t needed = text.size() + piece.size();
  if (needed > text.capacity()) text.reserve(2 * needed);
  text.append(piece);
}

}  // namespace vetch::text::pcre
