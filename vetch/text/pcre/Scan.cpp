// The operations that walk every successive match of a whole subject.

#include "vetch/text/pcre/RegExp.h"

#include <algorithm>

#include "vetch/text/pcre/Common.h"

namespace vetch::text::pcre {

// Hands each successive match to `use` with the subject's bytes between the
// previous match and this one; returns the offset where the last match ended.
// The searches are one walk, which checks the subject's UTF-8 once. A match
// that ends where its search began would be found again and again, so it ends
// the walk with an error. PCRE's \K can put a match's start after its end,
// and the next search starts at the end: the bytes before the match stop at
// the lower of the two, so that none is handed over twice.
template <class Use>
std::int32_t RegExp::eachMatch(std::string_view subject, std::int32_t options, Use use) const {
  detail::Utf8Check check;
  std::int32_t from = 0;
  for (auto found = match(subject, from, -1, options, check); found; found = match(subject, from, -1, options, check)) {
    const std::int32_t end = found->end(0);
    if (end == from) throw RegException("Unlimited iteration");
    use(*found, between(subject, from, std::min(found->start(0), end)));
    from = end;
  }
  return from;
}

std::vector<RegMatch> RegExp::matchAll(std::string_view subject, std::int32_t options) const {
  std::vector<RegMatch> matches;
  matches.reserve(32);
  eachMatch(subject, options, [&](RegMatch& found, std::string_view) { matches.push_back(std::move(found)); });
  return matches;
}

std::vector<OptionalText> RegExp::split(std::string_view subject, std::int32_t options) const {
  std::vector<OptionalText> pieces;
  pieces.reserve(32);
  const std::int32_t lastEnd = eachMatch(subject, options, [&](const RegMatch& found, std::string_view before) {
    pieces.emplace_back(before);
    for (std::int32_t group = 1; group <= groupCount(); ++group) pieces.push_back(found.group(group));
  });
  pieces.emplace_back(subject.substr(static_cast<std::size_t>(lastEnd)));
  return pieces;
}

std::string RegExp::replace(std::string_view subject, const Replacer& replacer, std::int32_t options) const {
  std::string output;
  output.reserve(subject.size());
  const std::int32_t lastEnd = eachMatch(subject, options, [&](const RegMatch& found, std::string_view before) {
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
