#pragma once
// An FTP client over Winsock: log-in, plain commands and passive data
// transfers, with bounded waits for replies and data.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ftp/ControlConnection.h"
#include "platform/ftp/FileInfo.h"
#include "platform/ftp/FtpError.h"
#include "platform/ftp/Socket.h"

namespace platform::ftp {

/// One FTP session. Every operation blocks until it is done and throws
/// FtpError on failure. After a failure of the control connection itself
/// (time-out, malformed or oversized reply, socket failure) the connection
/// is closed and later operations fail with "CLIENT: Not connected".
class FtpClient {
 public:
  /// Not connected, passive, data time-out 5 s, reply deadline 25 s.
  FtpClient();
  /// Closes like close(); never throws.
  ~FtpClient();
  FtpClient(const FtpClient&) = delete;
  FtpClient& operator=(const FtpClient&) = delete;

  /// Bounds every wait for data on a data connection, counted afresh after
  /// each block. 0 fails every transfer at its first wait.
  void setTimeout(std::chrono::seconds dataTimeout);
  /// Every reply must be complete within this time from when the client
  /// begins to wait for it.
  void setReplyDeadline(std::chrono::milliseconds deadline);
  /// Data connections are passive; they are that already, and there is no
  /// other kind.
  void setPassive();

  /// Connects to host:port (1 to 65535), awaits the greeting 220, sends USER
  /// and, on 331, PASS; the last reply must be 230 or 202. When log-in fails
  /// after the connection was made, the client closes itself before it throws.
  void connectAndLogin(std::string_view host, std::string_view user, std::string_view password, std::int64_t port);
  /// CWD; the reply must be 250.
  void changeFolder(std::string_view path);
  /// Sends the command (with " argument" when that is not empty) and returns
  /// its reply text; throws FtpError with the reply text when the code is not
  /// `expectedCode`.
  std::string runCommand(std::string_view command, std::string_view argument, int expectedCode);
  /// PASV, a data connection to the port it names, then the command (with
  /// " argument" when that is not empty), which must answer 150 or 125. Each
  /// block received (at most 8192 bytes) goes to `sink` at once, until the
  /// server closes the data connection. The final reply must be 226 or 420.
  /// Throws FtpTransferRefused when the server rejects PASV or the command,
  /// or names no port. After a failure once the transfer has started (the
  /// sink's exceptions included, which pass through) the final reply is still
  /// read, so that the session stays in step.
  void runDataCommand(std::string_view command, std::string_view argument,
                      const std::function<void(std::string_view block)>& sink);
  /// Whether an entry of a listing is to be kept.
  using EntryFilter = std::function<bool(const FtpFileInfo& entry)>;
  /// The entries of the folder (empty: the current one) in the server's
  /// order, names as listed; only those that `keep` (when given) takes, the
  /// others dropped as soon as they are read. MLSD first; when the server
  /// refuses that transfer (FtpTransferRefused), or one of its lines cannot
  /// be read, the folder is listed again with LIST, whose unreadable lines
  /// are dropped, and only that listing counts. Any other failure ends the
  /// listing, the filter's own included; a line longer than 64 KiB is one,
  /// and so are a listing of more than 128 MiB and one that keeps more than
  /// 1,000,000 entries. A folder that begins with "-" is sent as "./" and
  /// the folder, so that no server takes it for options.
  std::vector<FtpFileInfo> list(std::string_view folder, const EntryFilter& keep = nullptr);
  /// Receives the remote file in image type (TYPE I, then RETR) into the
  /// local file (UTF-8 path), block by block. The data goes into a file of
  /// its own (see PartFile), beside the target or in `partFolder` when that
  /// is given, made before any command is sent; it replaces the target only
  /// after the final reply confirmed the transfer. On any failure the target
  /// is left as it was and no part file remains; local failures read
  /// "<localPath>: <system text>". When the listing gave a size, fewer bytes
  /// than that fail the retrieval too. Gives the number of bytes received.
  std::uint64_t retrieve(std::string_view remotePath, std::string_view localPath,
                         std::uint64_t listedSize = kNoSize, std::string_view partFolder = {});
  /// When connected: QUIT, await any reply, close the connection. Otherwise
  /// sends nothing.
  void close();

 private:
  Reply exchange(const std::string& line);
  Reply awaitReply();
  void logIn(std::string_view user, std::string_view password);
  Socket openPassiveConnection();
  void receiveData(SOCKET data, const std::function<void(std::string_view block)>& sink);

  ControlConnection control_;
  Endpoint server_;
  std::chrono::seconds dataTimeout_{5};
  std::chrono::milliseconds replyDeadline_{25000};
};

}  // namespace platform::ftp
