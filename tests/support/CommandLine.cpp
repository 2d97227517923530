#include "tests/support/CommandLine.h"

namespace testsupport {

std::string quoteArgument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    return std::string(argument);
  }
  // Backslashes are plain except in a run that ends at a quote (the
  // argument's own or the closing one): there each one must be doubled.
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

std::string commandLine(const std::string& program, const std::vector<std::string>& args) {
  std::string line = quoteArgument(program);
  for (const std::string& arg : args) {
    line += ' ';
    line += quoteArgument(arg);
  }
  return line;
}

}  // namespace testsupport
