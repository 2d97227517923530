#include "tollbrook/Downloader.h"

#include <chrono>
#include <exception>

#include "platform/console/Console.h"
#include "tollbrook/Util.h"

namespace tollbrook {
namespace {

using platform::console::printLine;

std::string listText(const std::vector<std::string>& patterns) {
  std::string text = "[";
  for (size_t i = 0; i < patterns.size(); ++i) {
    if (i > 0) text += ", ";
    text += patterns[i];
  }
  return text + "]";
}

}  // namespace

bool Downloader::connect() {
  try {
    connection = std::make_unique<platform::ftp::FtpClient>();
    connection->setTimeout(std::chrono::seconds(timeout));
    if (passive) connection->setPassive();
    printLine("Connecting {} ...", host);
    try {
      connection->connectAndLogin(host, username, password, port);
    } catch (const std::exception&) {
      printLine("Connect to {} failed, please check the parameters:", host);
      printSettings();
      return false;
    }
    printLine("Connected to {}", host);
    waitPumping(500);
    try {
      connection->changeFolder(remotePath);
    } catch (const std::exception& failure) {
      printLine("cd: {} failed, {}", remotePath, failure.what());
      return false;
    }
    printLine("cd {}", remotePath);
    return true;
  } catch (const std::exception& failure) {
    printLine("FTP initialize catch {}", failure.what());
    return false;
  }
}

bool Downloader::download() { return connect(); }

void Downloader::printSettings() const {
  printLine(
      "host: '{}'\nport: '{}' \nusername: '{}'\npassword: '{}'\nremotePath: '{}'\nlocalPath: '{}'\npassive: "
      "'{}'\ntimeout: '{}'\nrecurse: '{}'        \ninclude: '{}'\nexclude: '{}'\ntest: '{}'\n",
      host, port, username, "********", remotePath, localPath, passive, timeout, recurse, listText(include),
      listText(exclude), test);
}

void Downloader::close() {
  if (connection) connection->close();
}

}  // namespace tollbrook
