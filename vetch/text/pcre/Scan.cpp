// The operations that walk every successive match of a whole subject.

#include "vetch/text/pcre/RegExp.h"
#include "vetch/text/pcre/Common.h"

namespace vetch::text::pcre {

namespace {

// Hands each successive match to `use`. A match that ends where its search
// began would be found again and again, so it ends the walk with an error.
template <class Use>
void eachMatch(const RegExp& regexp, std::string_view subject, std::int32_t options, Use use) {
  std::int32_t from = 0;
  for (auto found = regexp.match(subject, from, -1, options); found;
       found = regexp.match(subject, from, -1, options)) {
    const std::int32_t end = found->end(0);
    if (end == from) throw RegException("Unlimited iteration");
    use(*found);
    from = end;
  }
}

}  // namespace

std::vector<RegMatch> RegExp::matchAll(std::string_view subject, std::int32_t options) const {
  std::vector<RegMatch> matches;
  matches.reserve(32);
  eachMatch(*this, subject, options, [&](RegMatch& found) { matches.push_back(std::move(found)); });
  return matches;
}

std::vector<OptionalText> RegExp::split(std::string_view subject, std::int32_t options) const {
  std::vector<OptionalText> pieces;
  pieces.reserve(32);
  std::int32_t previous = 0;
  eachMatch(*this, subject, options, [&](const RegMatch& found) {
    pieces.emplace_back(between(subject, previous, found.start(0)));
    for (std::int32_t group = 1; group <= groupCount(); ++group) pieces.push_back(found.group(group));
    previous = found.end(0);
  });
  pieces.emplace_back(subject.substr(static_cast<std::size_t>(previous)));
  return pieces;
}

std::string RegExp::replace(std::string_view subject, const Replacer& replacer, std::int32_t options) const {
  std::string output;
  output.reserve(subject.size());
  std::int32_t previous = 0;
  eachMatch(*this, subject, options, [&](const RegMatch& found) {
    appendGrowing(output, between(subject, previous, found.start(0)));
    appendGrowing(output, replacer(found));
    previous = found.end(0);
  });
  appendGrowing(output, subject.substr(static_cast<std::size_t>(previous)));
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
