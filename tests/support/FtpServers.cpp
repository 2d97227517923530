/*
 * Starts the FTP script through ServerProcess, passing the kind's name and the root as a quoted
 * Unix-style path.
 */
#include "tests/support/FtpServers.h"

namespace testsupport {
namespace {

const char* kindName(ServerKind kind) { return kind == ServerKind::Pyftpdlib ? "pyftpdlib" : "vsftpd"; }

}  // namespace

FtpServer::FtpServer(ServerKind kind, const std::string& root)
    : process_(TESTSUPPORT_FTP_SCRIPT, kindName(kind), "--root " + shellQuote(unixPath(root))) {}

}  // namespace testsupport
