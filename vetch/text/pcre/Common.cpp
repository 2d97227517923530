/*
 * Checks the arguments shared by the regular-expression operations against PCRE's 32-bit signed
 * offsets before any call reaches PCRE.
 */
#include "vetch/text/pcre/Common.h"

#include <limits>

#include "vetch/text/pcre/RegExp.h"

namespace vetch::text::pcre {

namespace {
constexpr std::int32_t kMaxLength = std::numeric_limits<std::int32_t>::max();
}  // namespace

std::int32_t windowEnd(std::string_view subject, std::int32_t end, std::int32_t lowest) {
  // A wrapped length would let PCRE search a different text, or fail oddly.
  if (subject.size() > static_cast<std::size_t>(kMaxLength)) {
    throw RegException("Subject longer than 2147483647 bytes");
  }
  const auto length = static_cast<std::int32_t>(subject.size());
  // Example with length 10 and lowest 0: end -1 or 12 gives 10, end 4 gives 4; with lowest 1, end
  // 0 also gives 10.
  return end < lowest || end >= length ? length : end;
}

void checkStart(std::int32_t start, std::int32_t end) {
  if (start < 0 || start > end) throw RegException("Start offset out of range");
}

void checkMaxMatches(std::int32_t maxMatches) {
  // The bound 1073741823 keeps the doubled count within a 32-bit signed int.
  if (maxMatches < 1 || maxMatches > kMaxLength / 2) throw RegException("Maximum of alternatives out of range");
}

}  // namespace vetch::text::pcre
