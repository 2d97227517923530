#include "platform/ftp/FtpClient.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/ftp/Listing.h"
#include "platform/ftp/PartFile.h"
#include "platform/ftp/PassiveReply.h"

namespace platform::ftp {

namespace {

constexpr int kBlockSize = 8192;
constexpr const char* kDataTimeout = "CLIENT: Timeout when reading data";

// Stops an MLSD listing at its first line that cannot be read.
struct UnreadableMlsdLine {};

// Far beyond any real folder; the entries of a longer listing could exhaust
// the memory of the process.
constexpr std::uint64_t kMaxListingBytes = 128 * 1024 * 1024;
constexpr std::size_t kMaxListingEntries = 1'000'000;

// Runs the listing command and hands over each line as soon as it is complete.
void receiveListing(FtpClient& client, std::string_view command, std::string_view folder,
                    const ListingSplitter::LineHandler& onLine) {
  ListingSplitter lines(onLine);
  std::uint64_t received = 0;
  try {
    client.runDataCommand(command, folder, [&](std::string_view block) {
      received += block.size();
      if (received > kMaxListingBytes) {
        throw FtpError("CLIENT: A listing is longer than " + std::to_string(kMaxListingBytes) + " bytes");
      }
      lines.feed(block);
    });
    lines.finish();
  } catch (const ListingLineTooLong& tooLong) {
    throw FtpError("CLIENT: " + tooLong.message());
  }
}

// Servers built on ls read an argument that begins with "-" as options and
// list the current folder instead; "./" makes it a path to every server.
std::string listingArgument(std::string_view folder) {
  return folder.starts_with('-') ? "./" + std::string(folder) : std::string(folder);
}

}  // namespace

FtpClient::FtpClient() { startWinsock(); }

FtpClient::~FtpClient() {
  try {
    close();
  } catch (...) {
    // The connection is closed whatever failed; nobody is left to tell.
  }
}

void FtpClient::setTimeout(std::chrono::seconds dataTimeout) { dataTimeout_ = dataTimeout; }

void FtpClient::setReplyDeadline(std::chrono::milliseconds deadline) { replyDeadline_ = deadline; }

void FtpClient::setPassive() {}

void FtpClient::connectAndLogin(std::string_view host, std::string_view user, std::string_view password,
                                std::int64_t port) {
  if (port < 1 || port > 65535) throw FtpError("CLIENT: Port " + std::to_string(port) + " is not in 1 to 65535");
  TcpConnection connection = connectTcp(host, static_cast<std::uint16_t>(port));
  server_ = connection.peer;
  control_ = ControlConnection(std::move(connection.socket));
  try {
    logIn(user, password);
  } catch (const FtpError&) {
    try {
      close();
    } catch (const FtpError&) {
      // The log-in failure is the one to report; the connection is closed.
    }
    throw;
  }
}

void FtpClient::logIn(std::string_view user, std::string_view password) {
  Reply reply = awaitReply();
  if (reply.code != 220) throw FtpError(std::move(reply.text));
  reply = exchange(commandLine("USER", user));
  if (reply.code == 331) reply = exchange(commandLine("PASS", password));
  if (reply.code != 230 && reply.code != 202) throw FtpError(std::move(reply.text));
}

void FtpClient::changeFolder(std::string_view path) { runCommand("CWD", path, 250); }

std::string FtpClient::runCommand(std::string_view command, std::string_view argument, int expectedCode) {
  Reply reply = exchange(commandLine(command, argument));
  if (reply.code != expectedCode) throw FtpError(std::move(reply.text));
  return std::move(reply.text);
}

void FtpClient::runDataCommand(std::string_view command, std::string_view argument,
                               const std::function<void(std::string_view block)>& sink) {
  const std::string line = commandLine(command, argument);
  Socket data = openPassiveConnection();
  Reply opened = exchange(line);
  if (opened.code != 150 && opened.code != 125) throw FtpTransferRefused(std::move(opened.text));
  try {
    receiveData(data.get(), sink);
  } catch (...) {
    // The server still answers the broken transfer; reading that answer
    // keeps the next reply in step with the next command.
    data.reset();
    try {
      awaitReply();
    } catch (const FtpError&) {
      // The connection has closed itself; the first failure is the one to report.
    }
    throw;
  }
  data.reset();
  const Reply finish = awaitReply();
  if (finish.code != 226 && finish.code != 420) throw FtpError("Bad finish");
}

std::vector<FtpFileInfo> FtpClient::list(std::string_view folder, const EntryFilter& keep) {
  const std::string argument = listingArgument(folder);
  std::vector<FtpFileInfo> entries;
  const auto take = [&](FtpFileInfo& entry) {
    if (keep && !keep(entry)) return;
    if (entries.size() == kMaxListingEntries) {
      throw FtpError("CLIENT: A listing holds more than " + std::to_string(kMaxListingEntries) + " entries");
    }
    entries.push_back(std::move(entry));
  };
  try {
    receiveListing(*this, "MLSD", argument, [&](std::string_view line) {
      std::optional<FtpFileInfo> entry = parseMlsdLine(line);
      if (!entry) throw UnreadableMlsdLine();
      take(*entry);
    });
    return entries;
  } catch (const FtpTransferRefused&) {
    // The server does not list with MLSD; every server knows LIST.
  } catch (const UnreadableMlsdLine&) {
    // The rest of the MLSD data is of no use: LIST replaces all of it.
    entries.clear();
  }
  receiveListing(*this, "LIST", argument, [&](std::string_view line) {
    if (std::optional<FtpFileInfo> entry = parseListLine(line)) take(*entry);
  });
  return entries;
}

std::uint64_t FtpClient::retrieve(std::string_view remotePath, std::string_view localPath, std::uint64_t listedSize,
                                std::string_view partFolder) {
  PartFile file(localPath, partFolder);
  runCommand("TYPE", "I", 200);
  std::uint64_t received = 0;
  runDataCommand("RETR", remotePath, [&](std::string_view block) {
    file.write(block);
    received += block.size();
  });
  // Servers confirm a transfer that a broken data connection cut short too.
  // More than listed is a file that grew meanwhile, and whole.
  if (listedSize != kNoSize && received < listedSize) {
    throw FtpError("CLIENT: Transfer cut short, " + std::to_string(received) + " of " + std::to_string(listedSize) +
                   " bytes arrived");
  }
  file.commit();
  return received;
}

void FtpClient::close() {
  if (!control_.isOpen()) return;
  // Whatever the server answers, the session ends; a failure to hear the
  // answer has closed the connection already.
  exchange(commandLine("QUIT", ""));
  control_.close();
}

Reply FtpClient::exchange(const std::string& line) {
  control_.send(line);
  return awaitReply();
}

Reply FtpClient::awaitReply() { return control_.receive(replyDeadline_); }

Socket FtpClient::openPassiveConnection() {
  Reply reply = exchange(commandLine("PASV", ""));
  if (reply.code != 227) throw FtpTransferRefused(std::move(reply.text));
  const std::optional<std::uint16_t> port = passivePort(reply.text);
  if (!port) throw FtpTransferRefused("CLIENT: Unable to parse address");
  // Only the port is taken from the reply: were the address taken too, a
  // server could make the client connect to any host it likes.
  return connectTo(server_.withPort(*port));
}

void FtpClient::receiveData(SOCKET data, const std::function<void(std::string_view block)>& sink) {
  // Winsock reads a receive time-out of 0 as none at all, while here it
  // means that every wait has expired before it began.
  if (dataTimeout_.count() == 0) throw FtpError(kDataTimeout);
  // The time-out lives in the socket, so each block costs one recv() only.
  setReceiveTimeout(data, dataTimeout_);
  char block[kBlockSize];
  for (;;) {
    const int received = recv(data, block, kBlockSize, 0);
    if (received == 0) return;
    // A time-out and a broken data connection read alike to the user.
    if (received == SOCKET_ERROR) throw FtpError(kDataTimeout);
    sink(std::string_view(block, static_cast<std::size_t>(received)));
  }
}

}  // namespace platform::ftp
