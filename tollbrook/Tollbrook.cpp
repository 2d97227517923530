#include "tollbrook/Tollbrook.h"

#include <exception>
#include <optional>
#include <string_view>

#include "platform/args/CommandLine.h"
#include "platform/console/Console.h"
#include "platform/fs/FileSystem.h"
#include "tollbrook/All.h"
#include "tollbrook/Config.h"
#include "tollbrook/Util.h"
#include "vetch/sys/win32/SpecPath.h"

namespace tollbrook {
namespace {

constexpr std::string_view kArgumentsCaption = "Arguments parse error";
constexpr std::string_view kWhiteSpace = " \t\r\n\f\v";

std::string_view trim(std::string_view text, std::string_view characters) {
  const size_t first = text.find_first_not_of(characters);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

size_t characterCount(std::string_view text) {
  size_t count = 0;
  for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

bool isArgumentFile(std::string_view argument) {
  return characterCount(argument) >= 3 && argument.front() == '@';
}

// The file's path as the user means it: relative paths are taken from the
// executable's folder, never from the working folder.
std::string argumentFilePath(std::string_view argument) {
  std::string path(trim(argument.substr(1), "\""));
  const bool hasDrive = path.size() >= 2 && path[1] == ':';
  return hasDrive ? path : vetch::sys::win32::executableDirectory() + path;
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  for (;;) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

struct ArgumentFile {
  bool readable = false;
  std::vector<std::string> lines;
};

// Bytes as they are: no decoding, a byte-order mark stays in the first line.
ArgumentFile readArgumentFile(const std::string& path) {
  ArgumentFile file;
  try {
    const std::optional<std::string> bytes = platform::fs::readAll(path);
    if (!bytes) return file;
    for (std::string& line : splitLines(trim(*bytes, kWhiteSpace))) {
      std::string_view stripped = trim(line, kWhiteSpace);
      if (stripped.size() >= 2 && stripped.front() == '"') stripped = trim(stripped, "\"");
      file.lines.emplace_back(stripped);
    }
    file.readable = true;
  } catch (const std::exception&) {
    file.lines.clear();
  }
  return file;
}

enum class Outcome { Ended, UsageAndEnd, Parsed };

// Steps before any object of the run exists: usage, argument file, parsing
// and the tests of the required options and of the local folder.
Outcome takeArguments(const std::vector<std::string>& argumentList, platform::args::CommandLine& parsed) {
  std::vector<std::string> arguments(argumentList.begin() + std::min<size_t>(1, argumentList.size()),
                                     argumentList.end());
  if (arguments.empty() || (arguments.size() == 1 && arguments[0] == "--help")) return Outcome::UsageAndEnd;

  if (isArgumentFile(arguments[0])) {
    const std::string path = argumentFilePath(arguments[0]);
    if (!platform::fs::exists(path)) {
      reportError("Specified path does not exists: " + path, kArgumentsCaption);
      return Outcome::UsageAndEnd;
    }
    ArgumentFile file = readArgumentFile(path);
    if (file.readable) {
      if (file.lines.size() < 3) return Outcome::UsageAndEnd;
      arguments = std::move(file.lines);
    }
  }

  try {
    parsed.parse(arguments);
    for (const std::string_view name : requiredOptions) {
      if (parsed.firstValue(name).empty()) {
        reportError(std::string(name) + " required but was not discovered", kArgumentsCaption);
        return Outcome::Ended;
      }
    }
    const std::string local = parsed.firstValue(kLocal);
    if (!platform::fs::exists(local)) {
      reportError("Specified path does not exists: " + local, kArgumentsCaption);
      return Outcome::Ended;
    }
  } catch (const std::exception& failure) {
    reportError(failure.what(), kArgumentsCaption);
    return Outcome::UsageAndEnd;
  }
  return Outcome::Parsed;
}

}  // namespace

void printUsage() { platform::console::writeLine(config().helpText()); }

int main(const std::vector<std::string>& arguments) {
  bool shortcutsAttempted = false;
  try {
    platform::args::CommandLine parsed;
    const Outcome outcome = takeArguments(arguments, parsed);
    if (outcome == Outcome::UsageAndEnd) printUsage();
    shortcutsAttempted = true;
    writeShortcuts();
  } catch (const std::exception& failure) {
    const std::string message = failure.what();
    // The exit sequence finishes first; a second failure in it is not reported.
    if (!shortcutsAttempted) {
      try {
        writeShortcuts();
      } catch (const std::exception&) {
      }
    }
    logger().error("error on Tollbrook: {}", message);
    platform::console::printLine("error on Tollbrook: {}", message);
    reportError(message, "main Error");
  }
  return 0;
}

}  // namespace tollbrook
