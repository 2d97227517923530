// The operations that walk every successive match of a whole subject.

#include "vetch/text/pcre/RegExp.h"

#include <algorithm>

#include "vetch/text/pcre/Common.h"

namespace vetch::text::pcre {

namespace {

// Hands each successive match, found by `search` from an offset, to `use`
// with the subject's bytes between the previous match and this one; returns
// the offset where the last match ended. A match that ends where its search
// began would be found again and again, so it ends the walk with an error.
// PCRE's \K can put a match's start after its end, and the next search starts
// at the end: the bytes before the match stop at the lower of the two, so
// that none is handed over twice.
template <class Search, class Use>
std::int32_t eachMatch(std::string_view subject, Search search, Use use) {
  std::int32_t from = 0;
  for (auto found = search(from); found; found = search(from)) {
    const std::int32_t end = found->end(0);
    if (end == from) throw RegException("Unlimited iteration");
    use(*found, between(subject, from, std::min(found->start(0), end)));
    from = end;
  }
  return from;
}

}  // namespace

std::vector<RegMatch> RegExp::matchAll(std::string_view subject, std::int32_t options) const {
  std::vector<RegMatch> matches;
  matches.reserve(32);
  detail::Utf8Check check;
  const auto search = [&](std::int32_t from) { return match(subject, from, -1, options, check); };
  eachMatch(subject, search, [&](RegMatch& found, std::string_view) { matches.push_back(std::move(found)); });
  return matches;
}

std::vector<OptionalText> RegExp::split(std::string_view subject, std::int32_t options) const {
  std::vector<OptionalText> pieces;
  pieces.reserve(32);
  detail::Utf8Check check;
  const auto search = [&](std::int32_t from) { return match(subject, from, -1, options, check); };
  const std::int32_t lastEnd = eachMatch(subject, search, [&](const RegMatch& found, std::string_view before) {
    pieces.emplace_back(before);
    for (std::int32_t group = 1; group <= groupCount(); ++group) pieces.push_back(found.group(group));
  });
  pieces.emplace_back(subject.substr(static_cast<std::size_t>(lastEnd)));
  return pieces;
}

std::string RegExp::replace(std::string_view subject, const Replacer& replacer, std::int32_t options) const {
  std::string output;
  output.reserve(subject.size());
  detail::Utf8Check check;
  const auto search = [&](std::int32_t from) { return match(subject, from, -1, options, check); };
  const std::int32_t lastEnd = eachMatch(subject, search, [&](const RegMatch& found, std::string_view before) {
    appendGrowing(output, before);
    appendGrowing(output, replacer(found));
  });
  appendGrowing(output, subject.substr(static_cast<std::size_t>(lastEnd)));
  return output;
}

std::string RegExp::replace(std::string_view subject, const RegTemplate& replacement, std::int32_t options) const {
  return replace(subject, [&replacement](const RegMatch& found) { return replacement.expand(found); }, options);
}

std::string RegExp::replace(std::string_view subject, std::string_view templateText, std::int32_t options) const {
  const RegTemplate replacement(templateText);
  return replace(subject, replacement, options);
}

}  // namespace vetch::text::pcre
