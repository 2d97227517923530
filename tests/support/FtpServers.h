#pragma once
// Real FTP servers from Debian, serving a folder on 127.0.0.1 for a test.

#include <string>

#include "tests/support/ServerProcess.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

enum class ServerKind {
  /// User "tester" with password "secret", and anonymous; both read-only.
  /// Speaks MLSD.
  Pyftpdlib,
  /// Anonymous only (user "anonymous", any password); no MLSD (it answers
  /// 500), LIST sorted. Files must be world-readable.
  Vsftpd,
};

/// A server of the kind over `root` (UTF-8 Windows path of an existing
/// folder) on a free port of 127.0.0.1, run as a ServerProcess: it is
/// stopped on destruction, and a server that does not stop fails the test.
class FtpServer {
 public:
  /// Returns once the server accepts connections; throws
  /// vetch::core::Exception with the server's log when it does not start.
  FtpServer(ServerKind kind, const std::string& root);

  /// The port on 127.0.0.1.
  int port() const { return process_.port(); }

 private:
  ServerProcess process_;
};

}  // namespace testsupport
