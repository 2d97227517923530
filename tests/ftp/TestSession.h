#pragma once
// What the FTP client tests share: waits short enough that a silent server
// fails a test within seconds, the log-in both sides play, and the failure
// an action raised.

#include <chrono>
#include <functional>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ftp/FtpClient.h"
#include "tests/support/ScriptedFtpServer.h"

namespace ftptest {

using namespace std::chrono_literals;

inline void useTestWaits(platform::ftp::FtpClient& client) {
  client.setReplyDeadline(5s);
  client.setTimeout(1s);
}

/// The client's side: connects to the scripted server as anna / secret.
inline void logIn(platform::ftp::FtpClient& client, const ScriptedFtpServer& server) {
  useTestWaits(client);
  client.connectAndLogin("127.0.0.1", "anna", "secret", server.port());
}

/// The server's side of logIn.
inline void acceptLogIn(ScriptedSession& session) { session.logIn("anna", "secret"); }

struct Failure {
  std::string message;   // "(no failure)" when the action succeeded
  bool refused = false;  // the failure was an FtpTransferRefused
};

inline Failure failureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::ftp::FtpTransferRefused& failure) {
    return {failure.message(), true};
  } catch (const platform::ftp::FtpError& failure) {
    return {failure.message(), false};
  }
  return {"(no failure)", false};
}

inline std::chrono::milliseconds elapsedSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

}  // namespace ftptest
