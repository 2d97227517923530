/*
 * trim cuts given characters off both ends of a view; failureText prefers the library exception's
 * own message.
 */
#include "tollbrook/Text.h"

#include "vetch/core/Exception.h"

namespace tollbrook {

std::string_view trim(std::string_view text, std::string_view characters) {
  const std::size_t first = text.find_first_not_of(characters);
  // A text made only of trimmed characters, or an empty text, gives an empty view.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

std::string failureText(const std::exception& failure) {
  if (const auto* own = dynamic_cast<const vetch::core::Exception*>(&failure)) return own->message();
  return failure.what();
}

}  // namespace tollbrook
