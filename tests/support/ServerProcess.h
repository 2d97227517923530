#pragma once
// A test server run as a Linux process (one of the Python scripts of the test
// support), steered through files in a control folder.

#include <string>
#include <string_view>

#include "tests/support/TempFolder.h"

namespace testsupport {

/// The script serves on a free port of 127.0.0.1 and writes it to "port" in
/// the control folder; it stops when "stop" appears there, or by itself
/// after five minutes, so a crashed test leaves nothing behind.
class ServerProcess {
 public:
  /// Runs /usr/bin/python3 with the script, "--kind" and the kind, the
  /// arguments (a shell command line, already quoted) and "--control".
  /// Returns once the server accepts connections; throws
  /// vetch::core::Exception with the server's log when it does not start.
  ServerProcess(std::string_view script, std::string_view kind, std::string_view arguments);
  /// Stops the server and waits a bounded time for it; a server that does
  /// not stop fails the current test.
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  /// The port on 127.0.0.1.
  int port() const { return port_; }
  /// The control folder, for files that the script reads or writes.
  const TempFolder& control() const { return control_; }

 private:
  std::string kind_;
  TempFolder control_;
  int port_ = 0;
};

/// The text as one word for /bin/sh.
std::string shellQuote(std::string_view text);

}  // namespace testsupport
