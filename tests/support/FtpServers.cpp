#include "tests/support/FtpServers.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/CommandLine.h"
#include "vetch/sys/win32/Handles.h"
#include "vetch/core/Exception.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;
using vetch::sys::win32::UniqueHandle;
using vetch::core::Exception;

constexpr auto kStartLimit = std::chrono::seconds(15);
constexpr auto kStopLimit = std::chrono::seconds(10);

const char* kindName(ServerKind kind) { return kind == ServerKind::Pyftpdlib ? "pyftpdlib" : "vsftpd"; }

std::string shellQuote(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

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
  const UniqueHandle process(started.hProcess);
  const UniqueHandle thread(started.hThread);
}

// Polls for a file of the folder until it exists or a deadline passes.
bool awaitFile(const TempFolder& folder, std::string_view name, Clock::time_point deadline) {
  for (;;) {
    if (folder.readFile(name)) return true;
    if (Clock::now() >= deadline) return false;
    Sleep(20);
  }
}

}  // namespace

FtpServer::FtpServer(ServerKind kind, const std::string& root) : control_("ftp-") {
  const std::string control = unixPath(control_.path());
  // The server must not hold the test's standard output: ctest would wait
  // for it to close.
  startShellCommand("exec /usr/bin/python3 " + shellQuote(TESTSUPPORT_FTP_SCRIPT) + " --kind " + kindName(kind) +
                    " --root " + shellQuote(unixPath(root)) + " --control " + shellQuote(control) +
                    " </dev/null >>" + shellQuote(control + "/log") + " 2>&1");
  const Clock::time_point deadline = Clock::now() + kStartLimit;
  for (;;) {
    if (const auto port = control_.readFile("port")) {
      port_ = std::stoi(*port);
      return;
    }
    if (control_.readFile("stopped") || Clock::now() >= deadline) break;
    Sleep(20);
  }
  control_.writeFile("stop", "");
  awaitFile(control_, "stopped", Clock::now() + kStopLimit);
  throw Exception(std::string("The ") + kindName(kind) + " FTP server did not start. Its log:\n" +
                  control_.readFile("log").value_or("(none)"));
}

FtpServer::~FtpServer() {
  try {
    control_.writeFile("stop", "");
    if (!awaitFile(control_, "stopped", Clock::now() + kStopLimit)) {
      ADD_FAILURE() << "The FTP server on port " << port_ << " did not stop. Its log:\n"
                    << control_.readFile("log").value_or("(none)");
    }
  } catch (const Exception& e) {
    ADD_FAILURE() << "Cannot stop the FTP server on port " << port_ << ": " << e.message();
  }
}

}  // namespace testsupport
