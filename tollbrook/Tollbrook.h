#pragma once
// The tool's entry routine.

#include <string>
#include <vector>

namespace tollbrook {

/// One whole run. Element 0 of the arguments is the program path. Returns
/// 0 on every end; a failure that escapes it ends the process with 1.
int main(const std::vector<std::string>& arguments);
/// The usage text on standard output.
void printUsage();

}  // namespace tollbrook
