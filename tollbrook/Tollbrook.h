#pragma once
// The tool's entry routine.

#include <string>
#include <vector>

#include "platform/args/CommandLine.h"
#include "tollbrook/Downloader.h"

namespace tollbrook {

/// One whole run. Element 0 of the arguments is the program path. Returns
/// 0 on every end; a failure that escapes it ends the process with 1.
int main(const std::vector<std::string>& arguments);
/// The usage text on standard output.
void printUsage();
/// Converts, checks and stores the fifteen options in the downloader. The
/// first invalid value is reported (console, log, box) and gives false;
/// later options are then not read.
bool readOptions(const platform::args::CommandLine& parsed, Downloader& downloader);

}  // namespace tollbrook
