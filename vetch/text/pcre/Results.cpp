// Matches, DFA results and the iterators that hand them out.

#include "vetch/text/pcre/RegExp.h"
#include "vetch/text/pcre/Common.h"

namespace vetch::text::pcre {

namespace {

// One step of an iterator: the position moves to the end of what was found
// (of its longest alternative), or to the window's end when nothing was.
template <class Result>
std::optional<Result> advance(std::optional<Result> found, std::int32_t& position, std::int32_t searchEnd) {
  // With no result the position jumps to the window's end, so a later next() starts its search
  // there instead of repeating the last one.
  if (!found) {
    position = searchEnd;
    return found;
  }
  // An empty result where the search began would be found again and again.
  if (found->end(0) == position) throw RegException("Unlimited iteration");
  // For a DFA result end(0) is the end of alternative 0, the longest, so a step skips the shorter
  // alternatives found at the same position.
  position = found->end(0);
  return found;
}

// Both forEach methods share this walk. It calls reset() first, so it starts at the search start
// whatever next() calls came before. It stops at the first non-zero answer, with the position
// after that result. An exception from next() or from the callback leaves the position where it
// stood.
template <class Iter, class Callback>
std::int32_t walk(Iter& iter, const Callback& callback) {
  iter.reset();
  while (const auto found = iter.next()) {
    if (const std::int32_t answer = callback(*found)) return answer;
  }
  return 0;
}

}  // namespace

// groupCount_ is read from regexp_ because the parameter has already been moved into the base. It
// is declared before offsets_, so it is set when the vector's size is computed. The size is three
// ints for each group plus group 0: 3 groups give 12 ints, which fit inline, and 4 give 15, on the
// heap.
RegMatch::RegMatch(RegExp regexp, std::string_view subject, std::int32_t searchStart, std::int32_t searchEnd,
                   std::int32_t options)
    : Search(std::move(regexp), subject, searchStart, searchEnd, options),
      groupCount_(regexp_.groupCount()),
      offsets_(3 * (static_cast<std::size_t>(groupCount_) + 1)) {}

std::size_t RegMatch::checkedGroup(std::int32_t number) const {
  // Unsigned, so that a negative number is out of range too.
  if (static_cast<std::uint32_t>(number) > static_cast<std::uint32_t>(groupCount_)) {
    throw RegException("Group index out of range");
  }
  // Group n's pair starts at 2n, so group 2 reads offsets 4 and 5. groupCount itself is allowed
  // because group 0 takes the first pair.
  return 2 * static_cast<std::size_t>(number);
}

OptionalText RegMatch::group(std::int32_t number) const {
  const std::size_t at = checkedGroup(number);
  // A negative start marks a group that did not take part. An empty group has start equal to end
  // and still gives a view.
  if (offsets_[at] < 0) return std::nullopt;
  return between(subject_, offsets_[at], offsets_[at + 1]);
}

std::int32_t RegMatch::start(std::int32_t number) const { return offsets_[checkedGroup(number)]; }
std::int32_t RegMatch::end(std::int32_t number) const { return offsets_[checkedGroup(number) + 1]; }

// Unlike group(name), which answers null, start and end by name throw here. This keeps an unknown
// name apart from a group that did not take part, whose offsets are -1.
std::int32_t RegMatch::namedGroup(std::string_view name) const {
  const std::int32_t number = regexp_.groupIndex(name);
  if (number < 0) throw RegException("Error group name");
  return number;
}

OptionalText RegMatch::group(std::string_view name) const {
  const std::int32_t number = regexp_.groupIndex(name);
  if (number < 0) return std::nullopt;
  return group(number);
}

std::int32_t RegMatch::start(std::string_view name) const { return start(namedGroup(name)); }
std::int32_t RegMatch::end(std::string_view name) const { return end(namedGroup(name)); }

std::string RegMatch::expand(const RegTemplate& replacement) const { return replacement.expand(*this); }
// This parses through RegTemplate's constructor, so initTemplateEscapes must have run. Building
// one RegTemplate saves parsing the text again for each match.
std::string RegMatch::expand(std::string_view templateText) const { return RegTemplate(templateText).expand(*this); }

RegIter::RegIter(RegExp regexp, std::string_view subject, std::int32_t searchStart, std::int32_t searchEnd,
                 std::int32_t options)
    : Search(std::move(regexp), subject, searchStart, searchEnd, options), position_(searchStart) {}

// The iterator's own Utf8Check goes to every step, so steps after the first can skip PCRE's UTF-8
// check of the subject.
std::optional<RegMatch> RegIter::next() {
  return advance(regexp_.match(subject_, position_, searchEnd_, options_, utf8Check_), position_, searchEnd_);
}

std::int32_t RegIter::forEach(const std::function<std::int32_t(const RegMatch&)>& callback) {
  return walk(*this, callback);
}

// Only start and end pairs are kept, two ints per alternative, so maxMatches 6 gives 12 ints,
// inline. count_ starts at maxMatches, the value count() answers when more alternatives were found
// than fit.
RegDfaMatch::RegDfaMatch(std::int32_t maxMatches, RegExp regexp, std::string_view subject,
                         std::int32_t searchStart, std::int32_t searchEnd, std::int32_t options)
    : Search(std::move(regexp), subject, searchStart, searchEnd, options),
      offsets_(2 * static_cast<std::size_t>(maxMatches)),
      maxMatches_(maxMatches),
      count_(maxMatches) {}

// Indexes run from 0 to count_-1, so count_ itself is refused, unlike in checkedGroup. With 3
// alternatives, index 3 throws, and the unsigned compare refuses negatives too.
std::size_t RegDfaMatch::checkedIndex(std::int32_t index) const {
  if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(count_)) {
    throw RegException("Match index out of range");
  }
  return 2 * static_cast<std::size_t>(index);
}

std::string_view RegDfaMatch::text(std::int32_t index) const {
  const std::size_t at = checkedIndex(index);
  return between(subject_, offsets_[at], offsets_[at + 1]);
}

std::int32_t RegDfaMatch::start(std::int32_t index) const { return offsets_[checkedIndex(index)]; }
std::int32_t RegDfaMatch::end(std::int32_t index) const { return offsets_[checkedIndex(index) + 1]; }

// Texts come in stored order, longest first.
std::int32_t RegDfaMatch::forEach(const std::function<std::int32_t(std::string_view)>& callback) const {
  for (std::int32_t index = 0; index < count_; ++index) {
    if (const std::int32_t answer = callback(text(index))) return answer;
  }
  return 0;
}

RegDfaIter::RegDfaIter(RegExp regexp, std::string_view subject, std::int32_t maxMatches, std::int32_t searchStart,
                       std::int32_t searchEnd, std::int32_t options)
    : Search(std::move(regexp), subject, searchStart, searchEnd, options),
      maxMatches_(maxMatches),
      position_(searchStart) {}

// Overflow is always allowed here, so a position with more alternatives than maxMatches keeps the
// longest ones instead of throwing.
std::optional<RegDfaMatch> RegDfaIter::next() {
  return advance(regexp_.dfaMatch(subject_, maxMatches_, position_, searchEnd_, options_, true, utf8Check_),
                 position_, searchEnd_);
}

std::int32_t RegDfaIter::forEach(const std::function<std::int32_t(const RegDfaMatch&)>& callback) {
  return walk(*this, callback);
}

}  // namespace vetch::text::pcre
