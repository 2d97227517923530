#include "platform/match/Pattern.h"

#include <algorithm>
#include <vector>

namespace platform::match {

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameCharacter(char a, char b) { return lowerAscii(a) == lowerAscii(b); }

// One pattern element that consumes exactly one character of the name.
struct SingleCharacter {
  enum class Kind { Any, Literal, Set, NegatedSet } kind;
  std::string_view text;  // the literal character, or the members of a set

  bool accepts(char c) const {
    switch (kind) {
      case Kind::Any:
        return true;
      case Kind::Literal:
        return sameCharacter(text[0], c);
      case Kind::Set:
        return std::ranges::any_of(text, [c](char member) { return sameCharacter(member, c); });
      case Kind::NegatedSet:
        return std::ranges::none_of(text, [c](char member) { return sameCharacter(member, c); });
    }
    return false;
  }
};

// Reads the element at `position` (not a "*") and moves past it.
SingleCharacter readElement(std::string_view pattern, std::size_t& position) {
  const char c = pattern[position];
  if (c == '?') {
    ++position;
    return {SingleCharacter::Kind::Any, {}};
  }
  if (c != '[') {
    return {SingleCharacter::Kind::Literal, pattern.substr(position++, 1)};
  }
  ++position;
  auto kind = SingleCharacter::Kind::Set;
  if (position < pattern.size() && pattern[position] == '!') {
    kind = SingleCharacter::Kind::NegatedSet;
    ++position;
  }
  const std::size_t close = std::min(pattern.find(']', position), pattern.size());
  const std::string_view members = pattern.substr(position, close - position);
  position = std::min(close + 1, pattern.size());
  return {kind, members};
}

}  // namespace

bool matchesPattern(std::string_view name, std::string_view pattern) {
  // reached[i]: the part of the pattern read so far can consume exactly the
  // first i characters of the name. Walking the pattern once over this set
  // gives the answers of the backtracking definition without its
  // exponential cost.
  const std::size_t length = name.size();
  std::vector<char> reached(length + 1, 0);
  reached[0] = 1;
  std::size_t position = 0;
  while (position < pattern.size()) {
    if (pattern[position] == '*') {
      ++position;
      if (position == pattern.size()) return std::ranges::find(reached, 1) != reached.end();
      // The rest must start at or after the earliest position reached and
      // still have one character of the name before it.
      const auto first = std::ranges::find(reached, 1);
      if (first >= reached.end() - 1) return false;
      std::fill(first, reached.end() - 1, 1);
      reached.back() = 0;
      continue;
    }
    const SingleCharacter element = readElement(pattern, position);
    bool any = false;
    for (std::size_t i = length; i > 0; --i) {
      reached[i] = reached[i - 1] && element.accepts(name[i - 1]);
      any = any || reached[i];
    }
    reached[0] = 0;
    if (!any) return false;
  }
  return reached[length] != 0;
}

}  // namespace platform::match
