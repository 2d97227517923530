#include "platform/args/CommandLine.h"

namespace platform::args {

void CommandLine::parse(const std::vector<std::string>& arguments) {
  // Map nodes never move, so this stays valid while options are added.
  std::vector<std::string>* current = &values_[std::string()];
  for (const std::string& argument : arguments) {
    if (argument == "-" || argument == "--") continue;
    // An empty argument is a value too, as an empty line of an argument file
    // is: it becomes the first value of an option named just before it.
    if (!argument.starts_with('-')) {
      current->push_back(argument);
      continue;
    }
    const std::string_view body = std::string_view(argument).substr(argument.starts_with("--") ? 2 : 1);
    const std::size_t separator = body.find_first_of("=:");
    const std::string_view names = body.substr(0, separator);
    if (argument.starts_with("--")) {
      current = &values_[std::string(names)];
    } else {
      for (char letter : names) current = &values_[std::string(1, letter)];
    }
    if (separator != std::string_view::npos && separator + 1 < body.size()) {
      current->emplace_back(body.substr(separator + 1));
    }
  }
}

std::string CommandLine::firstValue(std::string_view name) const {
  const auto found = values_.find(name);
  if (found == values_.end() || found->second.empty()) return std::string();
  return found->second.front();
}

}  // namespace platform::args
