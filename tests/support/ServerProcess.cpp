/*
 * Starts a Python test server as a Linux process through /bin/sh and follows it only through files
 * in a control folder: the server writes "port" once it listens, the test writes "stop" to end it,
 * and "stopped" shows that it has ended. The constructor polls for "port" up to a start limit.
 * When "stopped" comes first or time runs out, it asks for a stop, waits a bounded time and throws
 * with the server's log. The destructor asks for a stop again and reports trouble to the current
 * test instead of throwing.
 */
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/CommandLine.h"
#include "vetch/core/Exception.h"
#include "vetch/sys/win32/Handles.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;
using vetch::core::Exception;
using vetch::sys::win32::UniqueHandle;

// How long the server may take to write its port before the start counts as failed.
constexpr auto kStartLimit = std::chrono::seconds(15);
// How long the server may take to write "stopped" after "stop" appears, both after a failed start
// and on destruction.
constexpr auto kStopLimit = std::chrono::seconds(10);

// Wine starts a Linux program through CreateProcessW, but the handle it
// gives back cannot be waited on; the program is watched through files.
void startShellCommand(const std::string& command) {
  std::wstring line = vetch::text::toUtf16("/bin/sh -c " + quoteArgument(command));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(L"/bin/sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    throw Exception("Cannot start /bin/sh: " + vetch::sys::win32::systemMessage(GetLastError()));
  }
  // Both handles are taken only so they are closed on return; the process is never waited on.
  const UniqueHandle process(started.hProcess);
  const UniqueHandle thread(started.hThread);
}

// Polls for a file of the folder until it exists or a deadline passes.
bool awaitFile(const TempFolder& folder, std::string_view name, Clock::time_point deadline) {
  for (;;) {
    // A file counts as present as soon as it can be opened, so an empty file is enough.
    if (folder.readFile(name)) return true;
    if (Clock::now() >= deadline) return false;
    // The deadline is checked after each look, so one last look is taken even when the limit has
    // already passed.
    Sleep(20);
  }
}

}  // namespace

// Inside single quotes sh takes every character literally, so each quote in the text ends the run,
// adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string shellQuote(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

ServerProcess::ServerProcess(std::string_view script, std::string_view kind, std::string_view arguments)
    : kind_(kind), control_("server-") {
  // The script sees Linux paths, so the control folder is passed in Wine's Linux form; unixPath
  // throws when there is none.
  const std::string control = unixPath(control_.path());
  // The server must not hold the test's standard output: ctest would wait
  // for it to close.
  startShellCommand("exec /usr/bin/python3 " + shellQuote(script) + " --kind " + kind_ + " " + std::string(arguments) +
                    " --control " + shellQuote(control) + " </dev/null >>" + shellQuote(control + "/log") + " 2>&1");
  const Clock::time_point deadline = Clock::now() + kStartLimit;
  for (;;) {
    if (const auto port = control_.readFile("port")) {
      // The file's text is read as a number; std::stoi skips a trailing line end and throws on
      // text that does not begin with digits.
      port_ = std::stoi(*port);
      return;
    }
    // A "stopped" file before any port means the script has already ended, so waiting out the
    // limit would gain nothing.
    if (control_.readFile("stopped") || Clock::now() >= deadline) break;
    Sleep(20);
  }
  // Even after a failed start the script is told to stop, in case it is only slow; the wait's
  // result is ignored because the exception carries the log either way.
  control_.writeFile("stop", "");
  awaitFile(control_, "stopped", Clock::now() + kStopLimit);
  throw Exception("The " + kind_ + " server did not start. Its log:\n" + control_.readFile("log").value_or("(none)"));
}

ServerProcess::~ServerProcess() {
  try {
    // Errors from the file helpers are caught so the destructor never throws; a server that does
    // not stop and a failed stop both end as test failures through ADD_FAILURE, and the test goes
    // on.
    control_.writeFile("stop", "");
    if (!awaitFile(control_, "stopped", Clock::now() + kStopLimit)) {
      ADD_FAILURE() << "The " << kind_ << " server on port " << port_ << " did not stop. Its log:\n"
                    << control_.readFile("log").value_or("(none)");
    }
  } catch (const Exception& e) {
    ADD_FAILURE() << "Cannot stop the " << kind_ << " server on port " << port_ << ": " << e.message();
  }
}

}  // namespace testsupport
