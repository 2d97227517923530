#pragma once
// File-name patterns, matched against the whole name:
// - "*" as the pattern's last character matches whatever is left, even
//   nothing. Anywhere else it spans any characters ("/" included) but must
//   leave at least one character for the rest: "a*" matches "a", "a**" not.
// - "?" matches one character.
// - "[abc]" matches one character of the set, "[!abc]" one not in it. Every
//   character up to the next "]" is a member by itself: no ranges ("[a-c]" is
//   a, - and c), "]" is never a member, "[]" matches nothing. A set without
//   its "]" runs to the end of the pattern.
// - Any other character matches itself; ASCII letters match either case,
//   all other bytes (those of UTF-8 sequences included) only themselves.
// Time is bounded by pattern length times name length.

#include <string_view>

namespace platform::match {

bool matchesPattern(std::string_view name, std::string_view pattern);

}  // namespace platform::match
