/*
 * Replaces each "{}" in a pattern with the next value, in order.
 */
#include "platform/format/Format.h"

namespace platform::format {

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string result;
  auto next = values.begin();
  size_t start = 0;
  // The loop also stops once the values run out, so later "{}" are copied as they stand.
  for (size_t at = pattern.find("{}"); at != std::string_view::npos && next != values.end();
       at = pattern.find("{}", start)) {
    result.append(pattern, start, at - start);
    result.append(*next++);
    start = at + 2;
  }
  result.append(pattern, start);
  return result;
}

}  // namespace platform::format
