#pragma once
// Building Windows command lines.

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

/// The argument as it must stand on a command line so that
/// CommandLineToArgvW gives it back unchanged: as it is when it is not empty
/// and holds no blank, tab or quote, otherwise quoted with backslashes and
/// quotes escaped.
std::string quoteArgument(std::string_view argument);
/// The program and the arguments, each quoted, separated by blanks.
std::string commandLine(const std::string& program, const std::vector<std::string>& args);

}  // namespace testsupport
