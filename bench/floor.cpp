// The floor of a download on this platform: one passive RETR from an FTP
// server, read in 8192-byte blocks with one recv() per block and one
// WriteFile() per block, nothing else on the data path. No client that
// reads and writes in blocks of this size can be faster.
//
//   bench_floor.exe HOST PORT REMOTE-PATH OUTPUT-FILE
//
// Logs in as anonymous. Prints the byte count and ends with status 0, or
// prints the failure and ends with status 1. Waits for data without a bound
// of its own; whoever runs it bounds the run.

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "platform/console/Console.h"
#include "platform/ftp/ControlConnection.h"
#include "platform/ftp/FtpError.h"
#include "platform/ftp/PassiveReply.h"
#include "platform/ftp/Socket.h"
#include "vetch/core/Exception.h"
#include "vetch/sys/win32/Resource.h"
#include "vetch/sys/win32/Windows.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

#include <shellapi.h>

namespace {

using platform::ftp::ControlConnection;
using platform::ftp::FtpError;
using platform::ftp::Reply;
using platform::ftp::commandLine;

constexpr int kBlockSize = 8192;
constexpr std::chrono::seconds kReplyDeadline{25};

HLOCAL freeLocal(HLOCAL memory) { return LocalFree(memory); }
using File = vetch::sys::win32::UniqueResource<HANDLE, CloseHandle, -1>;

std::vector<std::string> commandLineArguments() {
  int count = 0;
  const vetch::sys::win32::UniqueResource<wchar_t**, freeLocal> split(CommandLineToArgvW(GetCommandLineW(), &count));
  std::vector<std::string> arguments;
  for (int i = 0; split && i < count; ++i) arguments.push_back(vetch::text::fromUtf16z(split.get()[i]));
  return arguments;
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

std::uint64_t download(const std::string& host, std::uint16_t port, const std::string& remotePath,
                       const std::string& outputPath) {
  platform::ftp::startWinsock();
  platform::ftp::TcpConnection connection = platform::ftp::connectTcp(host, port);
  ControlConnection control(std::move(connection.socket));
  expect(control, "", 220);
  control.send(commandLine("USER", "anonymous"));
  // A server that takes anonymous users without a password logs in at once.
  if (control.receive(kReplyDeadline).code != 230) expect(control, commandLine("PASS", "x"), 230);
  expect(control, commandLine("TYPE", "I"), 200);
  const Reply passive = expect(control, commandLine("PASV", ""), 227);
  const std::optional<std::uint16_t> dataPort = platform::ftp::passivePort(passive.text);
  if (!dataPort) throw FtpError("no port in " + passive.text);
  const File file = createOutput(outputPath);
  const platform::ftp::Socket data = platform::ftp::connectTo(connection.peer.withPort(*dataPort));
  control.send(commandLine("RETR", remotePath));
  const Reply opened = control.receive(kReplyDeadline);
  if (opened.code != 150 && opened.code != 125) throw FtpError("RETR refused: " + opened.text);
  const std::uint64_t total = copyUntilClosed(data.get(), file.get());
  expect(control, "", 226);
  expect(control, commandLine("QUIT", ""), 221);
  return total;
}

}  // namespace

int main() {
  try {
    const std::vector<std::string> arguments = commandLineArguments();
    if (arguments.size() != 5) {
      platform::console::writeLine("usage: bench_floor.exe HOST PORT REMOTE-PATH OUTPUT-FILE");
      return 1;
    }
    const int port = std::stoi(arguments[2]);
    if (port < 1 || port > 65535) throw vetch::core::Exception("port out of range: " + arguments[2]);
    const std::uint64_t total = download(arguments[1], static_cast<std::uint16_t>(port), arguments[3], arguments[4]);
    platform::console::printLine("{} bytes", total);
    return 0;
  } catch (const std::exception& failure) {
    platform::console::writeLine(failure.what());
  }
  return 1;
}
