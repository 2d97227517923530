/*
 * Turns the command line into one run. takeArguments may swap the arguments for an argument file's
 * lines, parses them and checks the required options and the local folder. readOptions fills a
 * Downloader in a fixed order, each fallible conversion guarded so that its failure is reported
 * under the option's message, and the transfer starts only when every option was read. Afterwards
 * main closes the session and writes the shortcuts, also after a failure, trying each once and
 * returning 0.
 */
#include "tollbrook/Tollbrook.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/console/Console.h"
#include "platform/convert/Convert.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/Text.h"
#include "platform/text/Utf8.h"
#include "tollbrook/All.h"
#include "tollbrook/Config.h"
#include "tollbrook/Text.h"
#include "tollbrook/Util.h"
#include "vetch/sys/win32/SpecPath.h"

namespace tollbrook {
namespace {

// Caption of every message box raised while reading arguments and options.
constexpr std::string_view kArgumentsCaption = "Arguments parse error";

using platform::format::formatShown;
using platform::text::characterCount;
using platform::text::shown;

// Counts characters, not bytes: "@ab" passes and "@a" does not, so a short "@" argument goes to
// the parser as it is.
bool isArgumentFile(std::string_view argument) {
  return characterCount(argument) >= 3 && argument.front() == '@';
}

// The file's path as the user means it: relative paths are taken from the
// executable's folder, never from the working folder.
std::string argumentFilePath(std::string_view argument) {
  // Drops the "@" and every quote at both ends, so "@"args.txt"" becomes args.txt.
  std::string path(trim(argument.substr(1), "\""));
  // Only a drive letter marks a path as absolute: "D:\run\args.txt" is kept, while "args.txt" or
  // "\share\args.txt" is prefixed with the executable's folder.
  const bool hasDrive = path.size() >= 2 && path[1] == ':';
  return hasDrive ? path : vetch::sys::win32::executableDirectory() + path;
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
    // Trimming the whole text first removes blank lines at either end; a blank line inside stays
    // as an empty argument.
    for (const std::string_view line : platform::text::splitLines(trim(*bytes))) {
      std::string_view stripped = trim(line);
      // A line starting with a quote loses all quotes at both ends, so a quoted "--local=C:\out"
      // is read without them.
      if (stripped.size() >= 2 && stripped.front() == '"') stripped = trim(stripped, "\"");
      file.lines.emplace_back(stripped);
    }
    file.readable = true;
  } catch (const std::exception&) {
    // After any failure the caller sees an unreadable file and parses the original arguments, the
    // "@" argument included.
    file.lines.clear();
  }
  return file;
}

// Ended: an error was reported and nothing more happens; UsageAndEnd: the usage text is printed;
// Parsed: the run goes on.
enum class Outcome { Ended, UsageAndEnd, Parsed };

// Steps before any object of the run exists: usage, argument file, parsing
// and the tests of the required options and of the local folder.
Outcome takeArguments(const std::vector<std::string>& argumentList, platform::args::CommandLine& parsed) {
  // Drops the first element, the program itself; min keeps an empty list from moving begin past
  // end.
  std::vector<std::string> arguments(argumentList.begin() + std::min<size_t>(1, argumentList.size()),
                                     argumentList.end());
  // --help counts only as the single argument; with anything beside it, it goes to the parser.
  if (arguments.empty() || (arguments.size() == 1 && arguments[0] == "--" + std::string(kHelp))) {
    return Outcome::UsageAndEnd;
  }

  if (isArgumentFile(arguments[0])) {
    const std::string path = argumentFilePath(arguments[0]);
    if (!platform::fs::exists(path)) {
      reportError(formatShown("Specified path does not exists: {}", path), kArgumentsCaption);
      return Outcome::UsageAndEnd;
    }
    ArgumentFile file = readArgumentFile(path);
    if (file.readable) {
      // A file of fewer than three lines shows the usage with no error message; an unreadable one
      // leaves the arguments as they were.
      if (file.lines.size() < 3) return Outcome::UsageAndEnd;
      arguments = std::move(file.lines);
    }
  }

  try {
    parsed.parse(arguments);
    // The check is only that the first value is not empty.
    for (const std::string_view name : requiredOptions) {
      if (parsed.firstValue(name).empty()) {
        reportError(std::string(name) + " required but was not discovered", kArgumentsCaption);
        return Outcome::Ended;
      }
    }
    // A file or a device there would fail every transfer, one by one.
    const std::string local = parsed.firstValue(kLocal);
    if (!platform::fs::isFolder(local)) {
      reportError(formatShown("Specified path does not exists: {}", local), kArgumentsCaption);
      return Outcome::Ended;
    }
  } catch (const std::exception& failure) {
    // A failure of the parser or of the folder test is reported and then the usage is shown.
    reportError(shown(failureText(failure)), kArgumentsCaption);
    return Outcome::UsageAndEnd;
  }
  return Outcome::Parsed;
}

// Options whose conversion can fail are read as one guarded unit each: any
// failure inside it, not only a malformed value, is reported with the
// option's message, and ends the reading.
enum class Stored { Yes, BadValue, BadOperator };

// One entry per fallible option: its name, the shortest value that is read, the message for a bad
// value and the conversion that stores it.
struct GuardedOption {
  std::string_view name;
  // Shorter values are not read at all.
  size_t minimumLength;
  std::string (*invalid)(const std::string& value);
  Stored (*store)(std::string& value, Downloader& downloader);
};

bool readGuarded(const platform::args::CommandLine& parsed, const GuardedOption& option, Downloader& downloader) {
  std::string value = parsed.firstValue(option.name);
  // Characters, not bytes, are counted: an empty port value keeps 21, and a size of "<" alone is
  // ignored, leaving no bound.
  if (characterCount(value) < option.minimumLength) return true;
  std::string message;
  try {
    switch (option.store(value, downloader)) {
      case Stored::Yes: return true;
      case Stored::BadValue: message = option.invalid(shown(value)); break;
      // The number was valid but the first character is neither < nor >.
      case Stored::BadOperator:
        message = "Invalid " + std::string(option.name) + " value: " + shown(value) + "\r\nmust begin with < or >";
        break;
    }
  } catch (const std::exception&) {
    // An exception from the conversion is reported with the same message as a malformed value.
    message = option.invalid(shown(value));
  }
  reportError(message, kArgumentsCaption);
  return false;
}

template <const char* Name>
std::string invalidNumber(const std::string& value) {
  return std::string("Invalid ") + Name + " number: " + value;
}

// The value quoted is the one the conversion has lower-cased.
template <const char* Name, const char* Hint>
std::string invalidBool(const std::string& value) {
  return std::string("Invalid ") + Name + " value: " + value + "\r\n" + Hint;
}

std::string invalidSize(const std::string& value) { return "Invalid size value: " + value; }

// No range check here: any value that fits in 32 bits is stored as given.
Stored storePort(std::string& value, Downloader& downloader) {
  const std::optional<std::uint32_t> number = platform::convert::toUnsigned32(value);
  if (!number) return Stored::BadValue;
  downloader.port = *number;
  return Stored::Yes;
}

Stored storeTimeout(std::string& value, Downloader&) {
  const std::optional<std::uint32_t> number = platform::convert::toUnsigned32(value);
  if (!number) return Stored::BadValue;
  // A static member, so the value holds for the whole process.
  Downloader::timeout = *number;
  return Stored::Yes;
}

// One store function per bool field, chosen by the member pointer.
template <bool Downloader::*Field>
Stored storeBool(std::string& value, Downloader& downloader) {
  const std::optional<bool> flag = platform::convert::toBool(value);
  if (!flag) return Stored::BadValue;
  downloader.*Field = *flag;
  return Stored::Yes;
}

// The number counts units of 1024 bytes; "<" bounds from above, ">" from below.
Stored storeSize(std::string& value, Downloader& downloader) {
  // The operator is skipped before the number is read: "<100" gives 100 KiB, so maxSize becomes
  // 102400.
  const std::optional<std::uint64_t> kilobytes = platform::convert::toDigits64(value.substr(1));
  // A bound that does not fit in bytes is as unusable as a malformed one.
  if (!kilobytes || *kilobytes > std::uint64_t(std::numeric_limits<std::int64_t>::max()) / 1024) {
    // The largest accepted count is 9007199254740991 KiB, since times 1024 it still fits in
    // int64_t; 9007199254740992 is refused.
    return Stored::BadValue;
  }
  const auto bytes = static_cast<std::int64_t>(*kilobytes * 1024);
  // The number is checked before the operator, so "x12" is a bad operator but "xab" a bad value.
  if (value[0] == '<') {
    downloader.maxSize = bytes;
  } else if (value[0] == '>') {
    downloader.minSize = bytes;
  } else {
    return Stored::BadOperator;
  }
  return Stored::Yes;
}

Stored storeModified(std::string& value, Downloader& downloader) {
  const std::optional<std::int64_t> number = platform::convert::toSigned64(value.substr(1));
  if (!number) return Stored::BadValue;
  if (value[0] == '<') {
    downloader.modifiedBelow = *number;
  } else if (value[0] == '>') {
    downloader.modifiedAbove = *number;
  } else {
    return Stored::BadOperator;
  }
  return Stored::Yes;
}

// Named arrays, because a template argument of type const char* must point to an object with
// linkage, which a string literal is not.
constexpr char kPortName[] = "port";
constexpr char kTimeoutName[] = "timeout";
constexpr char kModifiedName[] = "modified";
constexpr char kPassiveName[] = "passive";
constexpr char kRecurseName[] = "recurse";
constexpr char kOverwriteName[] = "overwrite";
constexpr char kTestName[] = "test";
constexpr char kSmallHint[] = "valid value is true or false";
constexpr char kCapitalHint[] = "Valid value is true or false";

// Minimum length 1 reads any non-empty value; 2 leaves room for the operator and at least one
// character after it.
constexpr GuardedOption kPortOption{kPort, 1, invalidNumber<kPortName>, storePort};
constexpr GuardedOption kPassiveOption{kPassive, 1, invalidBool<kPassiveName, kSmallHint>,
                                       storeBool<&Downloader::passive>};
constexpr GuardedOption kTimeoutOption{kTimeout, 1, invalidNumber<kTimeoutName>, storeTimeout};
constexpr GuardedOption kRecurseOption{kRecurse, 1, invalidBool<kRecurseName, kSmallHint>,
                                       storeBool<&Downloader::recurse>};
constexpr GuardedOption kSizeOption{kSize, 2, invalidSize, storeSize};
constexpr GuardedOption kModifiedOption{kModified, 2, invalidNumber<kModifiedName>, storeModified};
constexpr GuardedOption kOverwriteOption{kOverwrite, 1, invalidBool<kOverwriteName, kCapitalHint>,
                                         storeBool<&Downloader::overwrite>};
constexpr GuardedOption kTestOption{kTest, 1, invalidBool<kTestName, kCapitalHint>, storeBool<&Downloader::test>};

// "C:/out" becomes "C:\out\"; a path already ending in a backslash gets no second one.
std::string localPathOf(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  if (!path.ends_with('\\')) path += '\\';
  return path;
}

// "\pub\data\" becomes "/pub/data"; a lone "/" stays, so the root folder is kept.
std::string remotePathOf(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.size() > 1 && path.ends_with('/')) path.pop_back();
  return path;
}

// A NUL byte would end the text at the first Win32 or socket call that gets
// it, and the run would go on with less than the user gave.
bool readText(const platform::args::CommandLine& parsed, std::string_view name, std::string& text) {
  std::string value = parsed.firstValue(name);
  if (value.find('\0') != std::string::npos) {
    reportError(formatShown("Invalid {} value: {}", name, value), kArgumentsCaption);
    return false;
  }
  text = std::move(value);
  return true;
}

// Every piece between bars, empty ones included.
std::vector<std::string> patternList(std::string_view value) {
  // "*.txt||*.log" gives three patterns, the middle one empty; readOptions never passes an empty
  // value.
  const std::vector<std::string_view> pieces = platform::text::split(value, '|');
  return {pieces.begin(), pieces.end()};
}

}  // namespace

// Reads in a fixed order and stops at the first failure, already reported by then; fields read
// before it stay set.
bool readOptions(const platform::args::CommandLine& parsed, Downloader& downloader) {
  std::string local, remote;
  if (!readText(parsed, kLocal, local)) return false;
  downloader.localPath = localPathOf(std::move(local));
  if (!readText(parsed, kHost, downloader.host)) return false;
  if (!readText(parsed, kRemote, remote)) return false;
  downloader.remotePath = remotePathOf(std::move(remote));
  if (!readText(parsed, kUsername, downloader.username)) return false;
  if (!readText(parsed, kPassword, downloader.password)) return false;
  for (const GuardedOption* option : {&kPortOption, &kPassiveOption, &kTimeoutOption, &kRecurseOption}) {
    if (!readGuarded(parsed, *option, downloader)) return false;
  }
  std::string include, exclude;
  if (!readText(parsed, kInclude, include)) return false;
  // An empty option keeps the default lists: no include and no exclude patterns.
  if (!include.empty()) downloader.include = patternList(include);
  if (!readText(parsed, kExclude, exclude)) return false;
  if (!exclude.empty()) downloader.exclude = patternList(exclude);
  for (const GuardedOption* option : {&kSizeOption, &kModifiedOption, &kOverwriteOption, &kTestOption}) {
    if (!readGuarded(parsed, *option, downloader)) return false;
  }
  return true;
}

namespace {

// Options are read in their own guard, so an unexpected failure there gets its own caption and the
// transfer never starts.
void runDownloader(const platform::args::CommandLine& parsed, Downloader& downloader) {
  try {
    if (!readOptions(parsed, downloader)) return;
  } catch (const std::exception& failure) {
    reportError(shown(failureText(failure)), "error on initialize Tollbrooker");
    return;
  }
  // The run counts as done only when download returns true; the failed case names the remote
  // folder.
  if (downloader.download()) {
    logger().info("{} files saved to {}", downloader.savedCount, downloader.localPath);
    platform::console::printLine("{} files saved to {}", downloader.savedCount, downloader.localPath);
  } else {
    logger().error("download failed: {}", downloader.remotePath);
    platform::console::printLine("download failed: {}", downloader.remotePath);
  }
}

}  // namespace

void printUsage() { platform::console::writeLine(config().helpText()); }

int main(const std::vector<std::string>& arguments) {
  // Optional so that a Downloader exists only for a parsed command line and is destroyed before
  // the shortcuts are written.
  std::optional<Downloader> downloader;
  bool closeAttempted = false;
  bool shortcutsAttempted = false;
  try {
    platform::args::CommandLine parsed;
    const Outcome outcome = takeArguments(arguments, parsed);
    if (outcome == Outcome::UsageAndEnd) printUsage();
    if (outcome == Outcome::Parsed) runDownloader(parsed, downloader.emplace());
    // Set before close: if close throws, the failure path does not call it again.
    closeAttempted = true;
    if (downloader) downloader->close();
    // The Downloader is gone before the shortcuts are written, on both paths.
    downloader.reset();
    shortcutsAttempted = true;
    // Shortcuts are written after the usage, after an argument error and after a run alike.
    writeShortcuts();
  } catch (const std::exception& failure) {
    const std::string message = failureText(failure);
    // The exit sequence finishes first; a second failure in it is not
    // reported, and nothing is attempted twice.
    try {
      if (downloader && !closeAttempted) downloader->close();
    } catch (const std::exception&) {
    }
    downloader.reset();
    try {
      if (!shortcutsAttempted) writeShortcuts();
    } catch (const std::exception&) {
    }
    logger().error("error on Tollbrook: {}", message);
    platform::console::printLine("error on Tollbrook: {}", message);
    reportError(shown(message), "main Error");
  }
  // Always 0: failures here are reported, never turned into an exit status.
  return 0;
}

}  // namespace tollbrook
