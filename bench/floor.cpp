// The floor of a download on this platform: passive RETRs from an FTP
// server over one session, each file read in 8192-byte blocks with one
// recv() and one WriteFile() per block, nothing else on the data path; per
// file the exchange the tool must make (TYPE I, PASV, data connection,
// RETR, final reply) and nothing more. No client that reads and writes in
// blocks of this size, and speaks to the server as the tool does, can be
// faster.
//
//   bench_floor.exe HOST PORT LIST-FILE [WAIT-MS]
//
// Each line of the list file is a remote path, a tab and a local file path;
// the local folders must exist. Logs in as anonymous and then sleeps WAIT-MS
// milliseconds (default 0), as the tool waits after its log-in. Prints the
// byte count and ends with status 0, or prints the failure and ends with
// status 1. Waits for data without a bound of its own; whoever runs it
// bounds the run.

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/console/Console.h"
#include "platform/fs/FileSystem.h"
#include "platform/ftp/ControlConnection.h"
#include "platform/ftp/FtpError.h"
#include "platform/ftp/PassiveReply.h"
#include "platform/ftp/Socket.h"
#include "vetch/core/Exception.h"
#include "vetch/sys/win32/Handles.h"
#include "vetch/sys/win32/Windows.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

namespace {

using platform::ftp::ControlConnection;
using platform::ftp::FtpError;
using platform::ftp::Reply;
using platform::ftp::commandLine;

constexpr int kBlockSize = 8192;
constexpr std::chrono::seconds kReplyDeadline{25};

using File = vetch::sys::win32::FileHandle;
using Transfer = std::pair<std::string, std::string>;  // remote path, local file

std::vector<Transfer> readList(const std::string& path) {
  const std::optional<std::string> text = platform::fs::readAll(path);
  if (!text) throw vetch::core::Exception("cannot read " + path);
  std::vector<Transfer> transfers;
  size_t start = 0;
  while (start < text->size()) {
    size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    std::string line = text->substr(start, end - start);
    if (line.ends_with('\r')) line.pop_back();
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) throw vetch::core::Exception("no tab in list line: " + line);
    transfers.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    start = end + 1;
  }
  return transfers;
}

Reply expect(ControlConnection& control, std::string_view line, int code) {
  if (!line.empty()) control.send(line);
  Reply reply = control.receive(kReplyDeadline);
  if (reply.code != code) {
    throw FtpError("expected " + std::to_string(code) + ", got " + std::to_string(reply.code) + " " + reply.text);
  }
  return reply;
}

File createOutput(const std::string& path) {
  File file(CreateFileW(vetch::text::toUtf16z(path).get(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw vetch::core::Win32Exception(path + ": " + vetch::sys::win32::systemMessage(GetLastError()));
  return file;
}

std::uint64_t copyUntilClosed(SOCKET data, HANDLE file) {
  char block[kBlockSize];
  std::uint64_t total = 0;
  for (;;) {
    const int received = recv(data, block, kBlockSize, 0);
    if (received == 0) return total;
    if (received == SOCKET_ERROR) throw FtpError(platform::ftp::socketErrorText(WSAGetLastError()));
    DWORD written = 0;
    if (!WriteFile(file, block, static_cast<DWORD>(received), &written, nullptr) ||
        written != static_cast<DWORD>(received)) {
      throw vetch::core::Win32Exception(vetch::sys::win32::systemMessage(GetLastError()));
    }
    total += static_cast<std::uint64_t>(received);
  }
}

std::uint64_t retrieve(ControlConnection& control, const platform::ftp::Endpoint& server, const Transfer& transfer) {
  const File file = createOutput(transfer.second);
  expect(control, commandLine("TYPE", "I"), 200);
  const Reply passive = expect(control, commandLine("PASV", ""), 227);
  const std::optional<std::uint16_t> dataPort = platform::ftp::passivePort(passive.text);
  if (!dataPort) throw FtpError("no port in " + passive.text);
  platform::ftp::Socket data = platform::ftp::connectTo(server.withPort(*dataPort));
  control.send(commandLine("RETR", transfer.first));
  const Reply opened = control.receive(kReplyDeadline);
  if (opened.code != 150 && opened.code != 125) throw FtpError("RETR refused: " + opened.text);
  const std::uint64_t total = copyUntilClosed(data.get(), file.get());
  // Servers may hold the final reply until the client has closed its end.
  data.reset();
  expect(control, "", 226);
  return total;
}

std::uint64_t download(const std::string& host, std::uint16_t port, const std::vector<Transfer>& transfers,
                       DWORD wait) {
  platform::ftp::startWinsock();
  platform::ftp::TcpConnection connection = platform::ftp::connectTcp(host, port);
  ControlConnection control(std::move(connection.socket));
  expect(control, "", 220);
  control.send(commandLine("USER", "anonymous"));
  // A server that takes anonymous users without a password logs in at once.
  if (control.receive(kReplyDeadline).code != 230) expect(control, commandLine("PASS", "x"), 230);
  Sleep(wait);
  std::uint64_t total = 0;
  for (const Transfer& transfer : transfers) total += retrieve(control, connection.peer, transfer);
  expect(control, commandLine("QUIT", ""), 221);
  return total;
}

}  // namespace

int main() {
  try {
    const std::vector<std::string> arguments = vetch::sys::win32::commandLineArguments();
    if (arguments.size() != 4 && arguments.size() != 5) {
      platform::console::writeLine("usage: bench_floor.exe HOST PORT LIST-FILE [WAIT-MS]");
      return 1;
    }
    const int port = std::stoi(arguments[2]);
    if (port < 1 || port > 65535) throw vetch::core::Exception("port out of range: " + arguments[2]);
    const DWORD wait = arguments.size() == 5 ? static_cast<DWORD>(std::stoul(arguments[4])) : 0;
    const std::vector<Transfer> transfers = readList(arguments[3]);
    const std::uint64_t total = download(arguments[1], static_cast<std::uint16_t>(port), transfers, wait);
    platform::console::printLine("{} bytes in {} files", total, transfers.size());
    return 0;
  } catch (const std::exception& failure) {
    platform::console::writeLine(failure.what());
  }
  return 1;
}
